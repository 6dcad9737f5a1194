import java.util.Arrays;

/**
 * Times each conversion of a 100-character path against the bare JNI calls it is made of, side
 * by side in one run: the kinds take turns, each gets the median of its rounds, and the cost of
 * the batches' threads, timed alone, is taken off every kind.
 */
public final class HostBridgeBench {
    private static final String[] NAMES = {
        "ConvertToNSString", "bare GetStringChars + copy", "CreateJavaStringFromNSString",
        "CreateJavaStringFromCFStringRef", "NSStringToJavaString",
        "NormalizedPathJavaStringFromNSString", "bare copy + NewString", "threads alone",
        "bare GetStringChars + copy, held",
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
        }
        double[] median = new double[NAMES.length];
        for (int kind = 0; kind < NAMES.length; kind++) {
            Arrays.sort(times[kind]);
            median[kind] = times[kind][ROUNDS / 2];
        }
        for (int kind = 0; kind < NAMES.length; kind++) {
            if (kind != THREADS_ONLY) {
                median[kind] -= median[THREADS_ONLY];
            }
        }

        System.out.printf("path of %d characters, %d conversions per round in batches of %d, "
                + "median of %d rounds, threads' share (%.1f ns) taken off%n", path.length(),
                ITERATIONS, BATCH_SIZE, ROUNDS, median[THREADS_ONLY]);
        for (int kind = 0; kind < NAMES.length; kind++) {
            if (kind != THREADS_ONLY) {
                System.out.printf("  %-40s %7.1f ns%n", NAMES[kind], median[kind]);
            }
        }
        System.out.println("ratios (target: conversions <= 1.30, NFC <= 1.15):");
        ratio("ConvertToNSString / bare GetStringChars + copy, held", median[0], median[8]);
        ratio("ConvertToNSString / bare GetStringChars + copy, freed at once", median[0],
                median[1]);
        ratio("CreateJavaStringFromNSString / bare copy + NewString", median[2], median[6]);
        ratio("CreateJavaStringFromCFStringRef / bare copy + NewString", median[3], median[6]);
        ratio("NSStringToJavaString / bare copy + NewString", median[4], median[6]);
        ratio("NormalizedPathJavaStringFromNSString / bare copy + NewString", median[5], median[6]);
        ratio("NFC check: NormalizedPath... / NSStringToJavaString", median[5], median[4]);
    }

    private static void ratio(String what, double value, double base) {
        System.out.printf("  %-62s %.2f%n", what, value / base);
    }
}
