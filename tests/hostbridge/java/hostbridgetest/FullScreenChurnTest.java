package hostbridgetest;

import com.moravane.jni.OSAccess;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import testsupport.Check;

/**
 * getIsFullScreen from four threads while another client makes and destroys top-level windows
 * as fast as it can, in a process where AWT never started and so installed no X error handler:
 * windows that vanish between the library's questions are simply not full screen, and the
 * process lives on (Xlib's default handler would end it at the first BadWindow).
 */
public final class FullScreenChurnTest {
    private static final int THREADS = 4;
    private static final long ASKING_SECONDS = 4;

    private FullScreenChurnTest() {
    }

    public static void main(String[] args) throws Exception {
        Check check = new Check();
        OSAccess access = new OSAccess();
        Process churn = new ProcessBuilder(System.getProperty("test.windowChurn"),
                Long.toString(ASKING_SECONDS + 2)).redirectError(ProcessBuilder.Redirect.INHERIT)
                .start();
        BufferedReader churning = new BufferedReader(
                new InputStreamReader(churn.getInputStream(), StandardCharsets.UTF_8));
        check.equal("churning", churning.readLine(), "the other client churns windows");

        AtomicInteger calls = new AtomicInteger();
        AtomicInteger fullScreen = new AtomicInteger();
        CountDownLatch finished = new CountDownLatch(THREADS);
        long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(ASKING_SECONDS);
        for (int index = 0; index < THREADS; index++) {
            new Thread(() -> {
                while (System.nanoTime() < end) {
                    calls.incrementAndGet();
                    if (access.getIsFullScreen()) {
                        fullScreen.incrementAndGet();
                    }
                }
                finished.countDown();
            }).start();
        }
        check.that(finished.await(ASKING_SECONDS + 30, TimeUnit.SECONDS),
                "every asking thread ends");
        check.that(calls.get() >= THREADS, "getIsFullScreen was asked " + calls.get() + " times");
        check.equal(0, fullScreen.get(), "no window of this process is ever full screen");
        check.that(churn.waitFor(30, TimeUnit.SECONDS) && churn.exitValue() == 0,
                "the other client ends well");
        check.finish("FullScreenChurnTest");
    }
}
