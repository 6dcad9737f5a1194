import java.util.Arrays;

/**
 * Times each conversion of a 100-character path against the bare JNI calls it is made of, side
 * by side in one run: the kinds take turns in every round, the cost of the batches' threads,
 * timed alone in the same round, is taken off every kind, and each ratio is the median of the
 * rounds' ratios, so that a load that comes and goes on the machine touches both sides alike.
 */
public final class HostBridgeBench {
    private static final String[] NAMES = {
        "ConvertToNSString", "bare GetStringChars + copy", "CreateJavaStringFromNSString",
        "CreateJavaStringFromCFStringRef", "NSStringToJavaString",
        "NormalizedPathJavaStringFromNSString", "bare copy + NewString", "threads alone",
        "bare GetStringChars + copy, held", "bare heap copy + NewString",
    };
    private static final int THREADS_ONLY = 7;
    private static final int BATCH_SIZE = Integer.getInteger("batchSize", 1_000);
    private static final int ITERATIONS = 100_000;
    private static final int BATCHES = ITERATIONS / BATCH_SIZE;
    private static final int ROUNDS = 31;

    private HostBridgeBench() {
    }

    private static native void run(int kind, String text, int batches, int batchSize);

    public static void main(String[] args) throws Exception {
        Class.forName("com.moravane.jni.OSAccess");
        System.loadLibrary("hostbridge_bench");
        String path = "/home/user/Documents/Projets/Caf\u00E9 du Nord/2024/Comptes rendus/"
                + "r\u00E9union-d\u00E9cembre-final.txt";
        path = path + "x".repeat(100 - path.length());

        double[][] times = new double[NAMES.length][ROUNDS];
        for (int kind = 0; kind < NAMES.length; kind++) {
            run(kind, path, BATCHES, BATCH_SIZE);
        }
        for (int round = 0; round < ROUNDS; round++) {
            for (int kind = 0; kind < NAMES.length; kind++) {
                long start = System.nanoTime();
                run(kind, path, BATCHES, BATCH_SIZE);
                times[kind][round] = (System.nanoTime() - start) / (double) ITERATIONS;
            }
            for (int kind = 0; kind < NAMES.length; kind++) {
                if (kind != THREADS_ONLY) {
                    times[kind][round] -= times[THREADS_ONLY][round];
                }
            }
        }

        System.out.printf("path of %d characters, %d conversions per round in batches of %d, "
                + "%d rounds; the threads' share (median %.1f ns) is taken off in each round%n",
                path.length(), ITERATIONS, BATCH_SIZE, ROUNDS, median(times[THREADS_ONLY]));
        for (int kind = 0; kind < NAMES.length; kind++) {
            if (kind != THREADS_ONLY) {
                System.out.printf("  %-40s %7.1f ns%n", NAMES[kind], median(times[kind]));
            }
        }
        System.out.println("ratios, median of the rounds' ratios "
                + "(target: conversions <= 1.30, NFC <= 1.15):");
        ratio("ConvertToNSString / bare GetStringChars + copy, held", times[0], times[8]);
        ratio("ConvertToNSString / bare GetStringChars + copy, freed at once", times[0],
                times[1]);
        ratio("CreateJavaStringFromNSString / bare copy + NewString", times[2], times[6]);
        ratio("CreateJavaStringFromCFStringRef / bare copy + NewString", times[3], times[6]);
        ratio("NSStringToJavaString / bare copy + NewString", times[4], times[6]);
        ratio("NSStringToJavaString / bare heap copy + NewString", times[4], times[9]);
        ratio("NormalizedPathJavaStringFromNSString / bare copy + NewString", times[5], times[6]);
        ratio("NFC check: NormalizedPath... / NSStringToJavaString", times[5], times[4]);
    }

    private static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }

    private static void ratio(String what, double[] values, double[] bases) {
        double[] ratios = new double[values.length];
        for (int round = 0; round < values.length; round++) {
            ratios[round] = values[round] / bases[round];
        }
        System.out.printf("  %-62s %.2f%n", what, median(ratios));
    }
}
