package hostbridgetest;

import com.moravane.jni.OSAccess;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import testsupport.Check;

/**
 * On a display managed by openbox, with GTK 3 not to be loaded: the library still loads, the
 * dialog gives null at once with one line naming what is missing, each time it is asked, and the
 * full-screen state of a Swing frame still answers.
 */
public final class NoGtkTest {
    private static final String MISSING = "File dialog cannot be shown: GTK 3 (libgtk-3.so.0) is"
            + " not installed or cannot be loaded.";

    private NoGtkTest() {
    }

    public static void main(String[] args) throws Exception {
        Check check = new Check();
        OSAccess access = new OSAccess();
        access.systemTweak();
        for (int call = 1; call <= 2; call++) {
            String[] result = {"(not returned)"};
            long[] elapsed = new long[1];
            String log = Natives.standardErrorOf(() -> {
                long start = System.nanoTime();
                result[0] = access.doFileDialog(null, false, false, false, false,
                        (OSAccess.PathFilter) path -> true, null);
                elapsed[0] = System.nanoTime() - start;
            });
            check.equal(null, result[0], "call " + call + ": null, as for a cancel");
            check.that(elapsed[0] < 1_000_000_000L, "call " + call + ": null within a second, took "
                    + elapsed[0] / 1_000_000 + " ms");
            check.that(log.strip().lines().count() == 1 && log.strip().endsWith(MISSING),
                    "call " + call + ": one line names what is missing: " + log);
        }
        fullScreen(check, access);
        check.finish("NoGtkTest");
        System.exit(0);
    }

    private static void fullScreen(Check check, OSAccess access) throws Exception {
        JFrame frame = FullScreenTrial.show("Without GTK");
        check.equal(false, access.getIsFullScreen(), "a normal frame is not full screen");
        check.that(FullScreenTrial.makeFullScreen(access, frame),
                "a frame made full screen is full screen");
        SwingUtilities.invokeAndWait(frame::dispose);
    }
}
