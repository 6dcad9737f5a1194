package hostbridgetest;

import com.moravane.jni.OSAccess;
import testsupport.Check;

/** Without a display the dialog gives null at once, with the reason logged. */
public final class NoDisplayTest {
    private NoDisplayTest() {
    }

    public static void main(String[] args) {
        Check check = new Check();
        OSAccess access = new OSAccess();
        access.systemTweak();
        String[] result = {"(not returned)"};
        long[] elapsed = new long[1];
        String log = Natives.standardErrorOf(() -> {
            long start = System.nanoTime();
            result[0] = access.doFileDialog(null, false, false, false, false,
                    (OSAccess.PathFilter) path -> true, null);
            elapsed[0] = System.nanoTime() - start;
        });
        check.equal(null, result[0], "no display: null");
        check.that(elapsed[0] < 1_000_000_000L, "no display: null within a second, took "
                + elapsed[0] / 1_000_000 + " ms");
        check.that(log.contains("File dialog cannot be shown: DISPLAY is not set."),
                "no display: the reason is logged: " + log);
        check.finish("NoDisplayTest");
    }
}
