package hostbridgetest;

import com.moravane.jni.OSAccess;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import testsupport.Check;

/**
 * A DISPLAY that names no server, one whose server takes the connection and never answers, and
 * one that is no display name: doFileDialog gives null with the reason logged within a few
 * seconds, with no exception from processNextEvent (whose AWT cannot start there), and
 * getIsFullScreen gives false just as soon. Each case runs in a JVM of its own, started with
 * that DISPLAY, as AWT reads it once.
 */
public final class UnansweringDisplayTest {
    private static final long BOUND_SECONDS = 10;
    private static final long CHILD_SECONDS = 30;

    private UnansweringDisplayTest() {
    }

    public static void main(String[] args) throws Exception {
        if (args.length == 1) {
            child(args[0]);
            return;
        }
        Check check = new Check();
        // What DISPLAY names (a socket of this test's that refuses connections or takes them and
        // never answers, or a text that is no display name) and the reason logged.
        Object[][] cases = {{"refusing", "no X server is running at DISPLAY"},
            {"listening", "does not answer within"}, {"nowhere", "names no X display"}};
        for (Object[] row : cases) {
            String kind = (String) row[0];
            int held = kind.equals("nowhere") ? -1 : Natives.holdDisplay(kind.equals("listening"));
            check.that(kind.equals("nowhere") || held >= 0, kind + ": a display number to hold");
            try {
                String output = runChild(held < 0 ? kind : ":" + held, (String) row[1]);
                check.that(output.contains("UnansweringDisplayTest child: all")
                        && !output.contains("WARNING"), kind + ": " + output);
            } finally {
                Natives.releaseDisplay(held);
            }
        }
        check.finish("UnansweringDisplayTest");
    }

    private static String runChild(String display, String reason)
            throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of(
                System.getProperty("java.home") + "/bin/java", "-Xcheck:jni",
                "-Djava.library.path=" + System.getProperty("java.library.path"),
                "-Djava.io.tmpdir=" + System.getProperty("java.io.tmpdir"),
                "-cp", System.getProperty("java.class.path"),
                UnansweringDisplayTest.class.getName(), reason));
        ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true);
        builder.environment().put("DISPLAY", display);
        builder.environment().remove("WAYLAND_DISPLAY");
        Process process = builder.start();
        process.getOutputStream().close();
        byte[][] output = new byte[1][];
        Thread reader = new Thread(() -> {
            try {
                output[0] = process.getInputStream().readAllBytes();
            } catch (IOException e) {
                output[0] = e.toString().getBytes(StandardCharsets.UTF_8);
            }
        });
        reader.start();
        if (!process.waitFor(CHILD_SECONDS, TimeUnit.SECONDS)) {
            process.destroyForcibly().waitFor();
            reader.join();
            return "(still running after " + CHILD_SECONDS + " s) "
                    + new String(output[0], StandardCharsets.UTF_8);
        }
        reader.join();
        return "exit " + process.exitValue() + ": " + new String(output[0], StandardCharsets.UTF_8);
    }

    private static void child(String reason) {
        Check check = new Check();
        OSAccess access = new OSAccess();
        access.systemTweak();
        String[] result = {"(not returned)"};
        long[] elapsed = new long[2];
        String log = Natives.standardErrorOf(() -> {
            long start = System.nanoTime();
            try {
                result[0] = access.doFileDialog(null, true, false, false, false,
                        (OSAccess.PathFilter) path -> true, "name.txt");
            } catch (Throwable thrown) {
                result[0] = "(threw " + thrown + ")";
            }
            elapsed[0] = System.nanoTime() - start;
        });
        check.equal(null, result[0], "doFileDialog gives null");
        check.that(elapsed[0] < TimeUnit.SECONDS.toNanos(BOUND_SECONDS),
                "doFileDialog gives up within " + BOUND_SECONDS + " s, took "
                        + elapsed[0] / 1_000_000 + " ms");
        check.that(log.contains("File dialog cannot be shown: ") && log.contains(reason),
                "the reason is logged: " + log);

        long start = System.nanoTime();
        check.equal(false, access.getIsFullScreen(), "getIsFullScreen gives false");
        elapsed[1] = System.nanoTime() - start;
        check.that(elapsed[1] < TimeUnit.SECONDS.toNanos(BOUND_SECONDS),
                "getIsFullScreen gives up within " + BOUND_SECONDS + " s, took "
                        + elapsed[1] / 1_000_000 + " ms");
        check.finish("UnansweringDisplayTest child");
    }
}
