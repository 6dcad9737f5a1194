package hostbridgetest;

import com.moravane.jni.OSAccess;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashSet;
import java.util.Set;
import java.util.concurrent.CountDownLatch;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import testsupport.Check;
import testsupport.Desktop;

/**
 * The window services: the tabbing preference from the user's defaults, the one delegate that
 * systemTweak makes under eight threads at once, and the full-screen state of a Swing frame,
 * which only a window manager can grant.
 */
public final class WindowServicesTest {
    private WindowServicesTest() {
    }

    public static void main(String[] args) throws Exception {
        Check check = new Check();
        OSAccess access = new OSAccess();
        tabbingPreference(check, access);
        oneDelegateFromEightThreads(check, access);
        fullScreen(check, access);
        check.finish("WindowServicesTest");
        System.exit(0);
    }

    private static void tabbingPreference(Check check, OSAccess access) throws IOException {
        Path globalDomain = Path.of(System.getenv("XDG_CONFIG_HOME"), "GlobalPreferences.plist");
        Object[][] rows = {{null, 1}, {"always", 3}, {"fullscreen", 2}, {"Always", 1},
            {"FullScreen", 1}, {"never", 1}, {"", 1}};
        for (Object[] row : rows) {
            Files.deleteIfExists(globalDomain);
            if (row[0] != null) {
                Files.writeString(globalDomain, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        + "<plist version=\"1.0\"><dict><key>AppleWindowTabbingMode</key>"
                        + "<string>" + row[0] + "</string></dict></plist>\n",
                        StandardCharsets.UTF_8);
            }
            check.equal(row[1], access.getPreferTabs(),
                    "getPreferTabs for AppleWindowTabbingMode " + Check.show(row[0]));
        }
        Files.deleteIfExists(globalDomain);
    }

    private static void oneDelegateFromEightThreads(Check check, OSAccess access)
            throws InterruptedException {
        check.equal(0L, Natives.delegateAddress(), "no delegate before systemTweak");
        CountDownLatch start = new CountDownLatch(1);
        Set<Long> seen = java.util.Collections.synchronizedSet(new HashSet<>());
        Thread[] threads = new Thread[8];
        for (int index = 0; index < threads.length; index++) {
            threads[index] = new Thread(() -> {
                try {
                    start.await();
                } catch (InterruptedException e) {
                    return;
                }
                access.systemTweak();
                seen.add(Natives.delegateAddress());
            });
            threads[index].start();
        }
        start.countDown();
        for (Thread thread : threads) {
            thread.join();
        }
        check.that(seen.size() == 1 && !seen.contains(0L),
                "eight threads calling systemTweak together all see one delegate: " + seen);
        access.systemTweak();
        check.that(seen.contains(Natives.delegateAddress()), "a later systemTweak keeps it");
    }

    private static void fullScreen(Check check, OSAccess access) throws Exception {
        boolean managed = Desktop.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
                .contains("window id");
        JFrame frame = FullScreenTrial.show("Window services");
        check.equal(false, access.getIsFullScreen(), "a normal frame is not full screen");

        boolean full = FullScreenTrial.makeFullScreen(access, frame);
        Desktop.screenshot(managed ? "full-screen-openbox.png" : "full-screen-no-wm.png");
        check.equal(managed, full, managed
                ? "a frame made full screen under openbox is full screen"
                : "without a window manager no frame is full screen");
        SwingUtilities.invokeAndWait(frame::dispose);
    }
}
