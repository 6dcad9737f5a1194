package swingdemo;

import com.moravane.jni.OSAccess;
import java.awt.EventQueue;
import java.awt.Graphics;
import java.awt.Toolkit;
import java.awt.event.ActionEvent;
import java.awt.event.KeyEvent;
import java.awt.event.WindowEvent;
import java.io.File;
import java.util.List;
import java.util.Locale;
import java.util.stream.Stream;
import javax.swing.AbstractAction;
import javax.swing.BorderFactory;
import javax.swing.Box;
import javax.swing.BoxLayout;
import javax.swing.JButton;
import javax.swing.JComponent;
import javax.swing.JFrame;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.KeyStroke;
import javax.swing.WindowConstants;

/**
 * The Swing demo bundle's application: a window whose "Open…" button (Alt+O) asks for a text
 * file through the bridge library's file dialog, shows the chosen path and prints it as
 * "Chosen: PATH". Ctrl+Q closes it. A folder among the arguments is where the dialog opens
 * first (default: the user's home); a file among them is opened as a document is, from a file
 * manager or the command line: its path is shown and printed as "Opened: PATH". With
 * --exit-on-shown it ends as soon as its window is on
 * the screen, for timing the start-up.
 */
public final class SwingDemo {
    private final JFrame frame = new JFrame("Swing Demo");
    private final JLabel chosen = new JLabel("No file chosen");
    /** Made at the first dialog: until then start-up loads neither the library nor GTK. */
    private OSAccess access;
    private File folder;

    /** Offers only text files. */
    private static final class TextFiles implements OSAccess.PathFilter {
        @Override
        public boolean accept(String path) {
            return path.toLowerCase(Locale.ROOT).endsWith(".txt");
        }
    }

    /** The window's content; its first paint is the frame shown on the screen. */
    private static final class Content extends JPanel {
        private static final long serialVersionUID = 1L;
        private final boolean exitOnShown;
        private boolean painted;

        Content(boolean exitOnShown) {
            setLayout(new BoxLayout(this, BoxLayout.X_AXIS));
            this.exitOnShown = exitOnShown;
        }

        @Override
        protected void paintComponent(Graphics graphics) {
            super.paintComponent(graphics);
            if (exitOnShown && !painted) {
                painted = true;
                // After this paint has reached the window and the X server; halt skips the
                // shutdown hooks, so that the process's lifetime ends at the shown frame.
                EventQueue.invokeLater(() -> {
                    Toolkit.getDefaultToolkit().sync();
                    Runtime.getRuntime().halt(0);
                });
            }
        }
    }

    private SwingDemo(File folder, List<File> documents, boolean exitOnShown) {
        this.folder = folder;
        JButton open = new JButton("Open…");
        open.setMnemonic(KeyEvent.VK_O);
        open.addActionListener(event -> choose());

        Content content = new Content(exitOnShown);
        content.setBorder(BorderFactory.createEmptyBorder(16, 16, 16, 16));
        content.add(open);
        content.add(Box.createHorizontalStrut(12));
        content.add(chosen);
        content.add(Box.createHorizontalGlue());
        content.getInputMap(JComponent.WHEN_IN_FOCUSED_WINDOW).put(
                KeyStroke.getKeyStroke(KeyEvent.VK_Q, KeyEvent.CTRL_DOWN_MASK), "quit");
        content.getActionMap().put("quit", new AbstractAction() {
            private static final long serialVersionUID = 1L;

            @Override
            public void actionPerformed(ActionEvent event) {
                frame.dispatchEvent(new WindowEvent(frame, WindowEvent.WINDOW_CLOSING));
            }
        });

        for (File document : documents) {
            chosen.setText(document.getPath());
            System.out.println("Opened: " + document.getPath());
        }

        frame.setContentPane(content);
        frame.setDefaultCloseOperation(WindowConstants.EXIT_ON_CLOSE);
        frame.setSize(Math.max(560, frame.getPreferredSize().width), 120);
        frame.setLocationRelativeTo(null);
    }

    /** Runs on the event dispatch thread, which the library keeps serving while it waits. */
    private void choose() {
        if (access == null) {
            access = new OSAccess();
            access.systemTweak();
        }
        String path = access.openFile(folder, new TextFiles());
        if (path == null) {
            return;
        }
        folder = new File(path).getParentFile();
        chosen.setText(path);
        // Wide enough for the whole path.
        int width = Math.max(frame.getWidth(), frame.getPreferredSize().width);
        frame.setSize(width, frame.getHeight());
        frame.setLocationRelativeTo(null);
        System.out.println("Chosen: " + path);
    }

    public static void main(String[] args) {
        boolean exitOnShown = List.of(args).contains("--exit-on-shown");
        File folder = Stream.of(args).map(File::new).filter(File::isDirectory)
                .reduce((first, last) -> last)
                .orElse(new File(System.getProperty("user.home")));
        List<File> documents = Stream.of(args).map(File::new).filter(File::isFile).toList();
        EventQueue.invokeLater(() -> new SwingDemo(folder, documents, exitOnShown).frame.setVisible(true));
    }
}
