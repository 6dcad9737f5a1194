package hostbridgetest;

import com.moravane.jni.OSAccess;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.atomic.AtomicBoolean;
import testsupport.Check;
import testsupport.Desktop;

/**
 * How the conversions react to a Java exception pending after NewString: the JVM's own
 * OutOfMemoryError, made by converting a string too large for a second copy to fit in the heap.
 * Runs with a small heap (-Xmx32m), on a virtual display for the rows on the UI thread.
 */
public final class PendingExceptionTest {
    private static final String TRACE = "JNU_APPKIT_TRACE";
    private static final String NO_COCOA = "JNU_NO_COCOA_EXCEPTION";
    private static final String RAISED = "NSGenericException|Java Exception";
    private static final String LOGGED = "ExceptionOccurred!";
    private static final String DESCRIPTION = "java.lang.OutOfMemoryError";

    /** Kept alive, so that the JVM cannot make a second copy of it. */
    private static String huge;

    private PendingExceptionTest() {
    }

    public static void main(String[] args) throws IOException, InterruptedException {
        Check check = new Check();
        int units = (int) (Runtime.getRuntime().maxMemory() * 0.35);
        huge = "\u0101".repeat(units);
        long string = Natives.toNSString(huge);
        check.that(string != 0, "ConvertToNSString of " + units + " units");

        for (int conversion : new int[] {Natives.CREATE_FROM_NSSTRING,
                Natives.CREATE_FROM_CFSTRINGREF}) {
            String what = Natives.CONVERSION_NAMES[conversion];
            String[] observed = Natives.observe(string, conversion);
            check.equal("", observed[0], what + " raises nothing");
            check.equal("OutOfMemoryError", observed[1], what + " leaves the error pending");
            check.equal("null", observed[2], what + " result");
            check.that(!observed[3].contains(LOGGED), what + " logs nothing: " + observed[3]);
        }

        String[] values = {null, "", "1"};
        for (String trace : values) {
            for (String noCocoa : values) {
                checkRow(check, string, Natives.NSSTRING_TO_JAVA_STRING, false, trace, noCocoa);
            }
        }
        checkRow(check, string, Natives.NORMALIZED_PATH, false, null, null);

        // The library calls a file dialog's filter on its UI thread: the rows there run from
        // the first question the filter gets.
        AtomicBoolean ran = new AtomicBoolean();
        OSAccess.PathFilter uiRows = path -> {
            if (ran.compareAndSet(false, true)) {
                for (String trace : values) {
                    for (String noCocoa : values) {
                        checkRow(check, string, Natives.NSSTRING_TO_JAVA_STRING, true, trace,
                                noCocoa);
                    }
                }
                checkRow(check, string, Natives.NORMALIZED_PATH, true, "", "");
                Natives.setEnvironment(TRACE, null);
                Natives.setEnvironment(NO_COCOA, null);
            }
            return true;
        };
        Path folder = Files.createTempDirectory("pending-exception");
        Path file = Files.createFile(folder.resolve("asked.txt"));
        try {
            OSAccess access = new OSAccess();
            access.systemTweak();
            Thread caller = new Thread(() -> access.doFileDialog(folder.toUri().toASCIIString(),
                    false, false, false, false, uiRows, null));
            // A daemon, so that a dialog that never ends fails the test instead of keeping
            // the JVM alive.
            caller.setDaemon(true);
            caller.start();
            Desktop.focusFileDialog("PendingExceptionTest");
            for (int waited = 0; waited < 200 && !ran.get(); waited++) {
                Desktop.pause(100);
            }
            // On a busy machine the first Escape can reach the dialog before it takes keys.
            for (int tries = 0; tries < 10 && caller.isAlive(); tries++) {
                Desktop.keys("key", "Escape");
                caller.join(2000);
            }
            check.that(ran.get(), "the rows on the UI thread ran");
            check.that(!caller.isAlive(), "the dialog ends on Escape");
        } finally {
            Files.delete(file);
            Files.delete(folder);
        }

        check.finish("PendingExceptionTest");
    }

    private static void checkRow(Check check, long string, int conversion, boolean onUiThread,
            String trace, String noCocoa) {
        Natives.setEnvironment(TRACE, trace);
        Natives.setEnvironment(NO_COCOA, noCocoa);
        String row = Natives.CONVERSION_NAMES[conversion] + " on "
                + (onUiThread ? "the UI thread" : "another thread") + ", " + TRACE + "="
                + Check.show(trace) + ", " + NO_COCOA + "=" + Check.show(noCocoa) + ": ";
        String[] observed = Natives.observe(string, conversion);
        String log = observed[3];

        check.equal(noCocoa == null ? RAISED : "", observed[0], row + "exception raised");
        check.equal(!onUiThread && noCocoa == null ? "OutOfMemoryError" : "", observed[1],
                row + "Java exception pending afterwards");
        check.equal(noCocoa == null ? "none" : "null", observed[2], row + "result");

        int logged = log.indexOf(LOGGED);
        check.that(logged >= 0 && log.indexOf(LOGGED, logged + 1) < 0,
                row + "\"" + LOGGED + "\" logged once: " + log);
        check.that(!log.contains("WARNING"), row + "no JNI warning: " + log);

        int described = log.indexOf(DESCRIPTION);
        // The native call stack is logged as a list: its log line ends in "(".
        int stack = log.indexOf("] (\n");
        if (onUiThread && trace != null) {
            check.that(logged < described && described < stack,
                    row + "log line, then description, then native call stack: " + log);
            check.that(log.indexOf("libhostbridge.so", stack) > stack,
                    row + "the native call stack shows the library: " + log);
        } else {
            check.that(described < 0 && stack < 0,
                    row + "neither description nor native call stack: " + log);
        }
    }
}
