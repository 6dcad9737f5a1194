package hostbridgetest;

import com.moravane.jni.OSAccess;
import java.awt.GraphicsEnvironment;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import testsupport.Desktop;

/** A frame on the virtual display, asked of the library before and after it goes full screen. */
final class FullScreenTrial {
    private FullScreenTrial() {
    }

    /** Shows a frame with the title and waits until it has the keyboard. */
    static JFrame show(String title) throws Exception {
        JFrame[] frame = new JFrame[1];
        SwingUtilities.invokeAndWait(() -> {
            frame[0] = new JFrame(title);
            frame[0].setSize(320, 200);
            frame[0].setVisible(true);
        });
        Desktop.focus("^" + title + "$");
        return frame[0];
    }

    /** Makes the frame the screen's full-screen window; whether the library says so within 3 s. */
    static boolean makeFullScreen(OSAccess access, JFrame frame) throws Exception {
        SwingUtilities.invokeAndWait(() -> GraphicsEnvironment.getLocalGraphicsEnvironment()
                .getDefaultScreenDevice().setFullScreenWindow(frame));
        boolean full = false;
        for (int waited = 0; waited < 30 && !full; waited++) {
            Desktop.pause(100);
            full = access.getIsFullScreen();
        }
        return full;
    }
}
