package hostbridgetest;

import java.lang.management.ManagementFactory;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.management.ObjectName;
import testsupport.Check;

/**
 * A million rounds of every conversion of a 100-unit path leave the process's memory and the
 * JVM's native memory where they were. Each batch runs on a thread of its own, whose autorelease
 * pool is released when it ends. Runs with a fixed, pre-touched heap and native memory tracking.
 */
public final class ConversionLeakTest {
    private static final int ROUNDS = 1_000_000;
    private static final int BATCH = 1_000;
    private static final long ALLOWED_GROWTH = 24L << 20;

    private ConversionLeakTest() {
    }

    public static void main(String[] args) throws Exception {
        Check check = new Check();
        // Decomposed, so that the normalized conversion makes a new string every time.
        String path = "/home/me/Documents/Cafe\u0301 \u4E2D\u6587/";
        path = path + "x".repeat(100 - path.length() - 4) + ".txt";
        check.equal(100, path.length(), "path length");

        runBatches(path, 50);
        long residentBefore = residentBytes();
        long nativeBefore = jvmNativeCommittedBytes();
        runBatches(path, ROUNDS / BATCH);
        long residentAfter = residentBytes();
        long nativeAfter = jvmNativeCommittedBytes();

        System.out.printf("resident: %d KB -> %d KB; JVM native committed: %d KB -> %d KB%n",
                residentBefore >> 10, residentAfter >> 10, nativeBefore >> 10, nativeAfter >> 10);
        check.that(residentAfter - residentBefore < ALLOWED_GROWTH,
                "resident memory grew by " + ((residentAfter - residentBefore) >> 10) + " KB");
        check.that(nativeAfter - nativeBefore < ALLOWED_GROWTH,
                "JVM native memory grew by " + ((nativeAfter - nativeBefore) >> 10) + " KB");
        check.finish("ConversionLeakTest");
    }

    private static void runBatches(String path, int batches) throws InterruptedException {
        for (int batch = 0; batch < batches; batch++) {
            Thread thread = new Thread(() -> Natives.churn(path, BATCH));
            thread.start();
            thread.join();
        }
    }

    private static long residentBytes() throws Exception {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", "")) << 10;
            }
        }
        throw new IllegalStateException("no VmRSS in /proc/self/status");
    }

    private static long jvmNativeCommittedBytes() throws Exception {
        String summary = (String) ManagementFactory.getPlatformMBeanServer().invoke(
                new ObjectName("com.sun.management:type=DiagnosticCommand"), "vmNativeMemory",
                new Object[] {new String[] {"summary"}}, new String[] {String[].class.getName()});
        Matcher total = Pattern.compile("Total: reserved=\\d+KB, committed=(\\d+)KB")
                .matcher(summary);
        if (!total.find()) {
            throw new IllegalStateException("no total in the native memory summary: " + summary);
        }
        return Long.parseLong(total.group(1)) << 10;
    }
}
