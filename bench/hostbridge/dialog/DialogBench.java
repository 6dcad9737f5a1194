import com.moravane.jni.OSAccess;
import java.awt.EventQueue;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Stream;
import testsupport.Desktop;

/**
 * The bridge library's file dialog beside a bare GTK chooser program, in one run on a virtual
 * display: the time from the confirming key press to the path in Java, the CPU time of the
 * thread waiting on an open dialog, and the Java filter's share in listing 10,000 files. The
 * kinds take turns in every round, so that a load that comes and goes touches them alike.
 * Usage: DialogBench BARE_CHOOSER WORK_FOLDER ROUNDS CLOCK_TICKS_PER_SECOND
 */
public final class DialogBench {
    private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();
    private static final com.sun.management.OperatingSystemMXBean SYSTEM =
            (com.sun.management.OperatingSystemMXBean) ManagementFactory.getOperatingSystemMXBean();
    private static final String OUR_TITLE = "^DialogBench$";
    private static final String PEER_TITLE = "^bare chooser$";
    private static final int FILES = 10_000;
    private static final long OPEN_MILLISECONDS = 10_000;
    /** Time for a shown dialog to list its folder and select its row before a key press. */
    private static final long SETTLE_MILLISECONDS = 300;
    private static final int WARM_UP_ROUNDS = 2;
    private static final int PATH_ROUNDS = 31;

    private final OSAccess access = new OSAccess();
    private final ExecutorService callers = Executors.newSingleThreadExecutor(
            task -> new Thread(task, "dialog caller"));
    private final Peer peer;
    private final Peer lateToo;
    private final Path one;
    private final Path many;
    private final String chosen;
    private final int rounds;

    /** A filter as an application writes one: accepts the files with the given ending. */
    static final class Counting implements OSAccess.PathFilter {
        final AtomicInteger calls = new AtomicInteger();
        private final String ending;

        Counting(String ending) {
            this.ending = ending;
        }

        @Override
        public boolean accept(String path) {
            calls.incrementAndGet();
            return path.endsWith(ending);
        }
    }

    /** What a dialog gave back and when it reached Java, on System.nanoTime's clock. */
    static final class Arrival {
        final String path;
        final long nanos;

        Arrival(String path, long nanos) {
            this.path = path;
            this.nanos = nanos;
        }
    }

    /** The bare GTK chooser program, showing one dialog per request. */
    static final class Peer {
        private final Process process;
        private final OutputStream requests;
        private final BlockingQueue<String> lines = new LinkedBlockingQueue<>();
        private final long ticksPerSecond;

        Peer(long ticksPerSecond, String... command) throws IOException {
            this.ticksPerSecond = ticksPerSecond;
            process = new ProcessBuilder(command)
                    .redirectError(ProcessBuilder.Redirect.INHERIT).start();
            requests = process.getOutputStream();
            Thread reader = new Thread(() -> {
                try (BufferedReader output = new BufferedReader(new InputStreamReader(
                        process.getInputStream(), StandardCharsets.UTF_8))) {
                    for (String line = output.readLine(); line != null; line = output.readLine()) {
                        lines.add(line);
                    }
                } catch (IOException e) {
                    lines.add("-1 " + e);
                }
            }, "bare chooser output");
            reader.setDaemon(true);
            reader.start();
        }

        void open() throws IOException {
            requests.write('\n');
            requests.flush();
        }

        Arrival result() throws InterruptedException {
            String line = lines.poll(20, TimeUnit.SECONDS);
            if (line == null) {
                return null;
            }
            int space = line.indexOf(' ');
            return new Arrival(line.substring(space + 1), Long.parseLong(line.substring(0, space)));
        }

        /** The process's CPU time, all its threads, from /proc in clock ticks. */
        long cpuNanos() throws IOException {
            String stat = new String(Files.readAllBytes(Paths.get("/proc", Long.toString(
                    process.pid()), "stat")), StandardCharsets.US_ASCII);
            String[] fields = stat.substring(stat.lastIndexOf(')') + 2).split(" ");
            // utime and stime, fields 14 and 15 of the line, 12 and 13 after the name.
            long ticks = Long.parseLong(fields[11]) + Long.parseLong(fields[12]);
            return ticks * 1_000_000_000L / ticksPerSecond;
        }

        void close() throws InterruptedException, IOException {
            requests.close();
            if (!process.waitFor(10, TimeUnit.SECONDS)) {
                process.destroyForcibly();
            }
        }
    }

    private DialogBench(Peer peer, Peer lateToo, Path one, Path many, String chosen,
            int rounds) {
        this.peer = peer;
        this.lateToo = lateToo;
        this.one = one;
        this.many = many;
        this.chosen = chosen;
        this.rounds = rounds;
    }

    /** Presses and releases a key; returns System.nanoTime's clock just before the press. */
    private static native long press(String keysym);

    /**
     * Asks the library's delegate about each path as a dialog's filter does, with filter lent
     * to it (null: none); returns the nanoseconds the questions took.
     */
    private static native long askAll(String[] paths, Object filter);

    public static void main(String[] args) throws Exception {
        System.loadLibrary("dialog_bench");
        Path work = Paths.get(args[1]);
        Path one = Files.createDirectories(work.resolve("one"));
        String chosen = Files.createFile(one.resolve("chosen.txt")).toString();
        Path many = Files.createDirectories(work.resolve("many"));
        for (int index = 0; index < FILES; index++) {
            Files.createFile(many.resolve(String.format("file%05d.dat", index)));
        }
        long ticks = Long.parseLong(args[3]);
        Peer peer = new Peer(ticks, args[0], one.toString());
        Peer lateToo = new Peer(ticks, args[0], one.toString(), "--after-destroy");
        DialogBench bench = new DialogBench(peer, lateToo, one, many, chosen,
                Integer.parseInt(args[2]));
        int status = 0;
        try {
            bench.access.systemTweak();
            bench.confirmationToPath();
            bench.waitingThread();
            bench.filterShare();
        } catch (Exception | Error e) {
            e.printStackTrace();
            status = 1;
        } finally {
            bench.callers.shutdownNow();
            peer.close();
            lateToo.close();
        }
        // Also when a dialog of a failed round is still open on its thread.
        System.exit(status);
    }

    // From the confirming key press to the path.

    private void confirmationToPath() throws Exception {
        String[] names = {"peer: bare GTK chooser", "peer, path after destroy",
            "ours, Java filter", "ours, null filter"};
        List<List<Double>> latencies = new ArrayList<>();
        for (int kind = 0; kind < names.length; kind++) {
            latencies.add(new ArrayList<>());
        }
        int failures = 0;
        for (int round = 0; round < WARM_UP_ROUNDS + rounds; round++) {
            for (int turn = 0; turn < names.length; turn++) {
                int kind = (round + turn) % names.length;
                double milliseconds = kind < 2 ? peerLatency(kind == 0 ? peer : lateToo)
                        : ourLatency(kind == 2 ? new Counting(".txt") : null);
                if (Double.isNaN(milliseconds)) {
                    failures++;
                } else if (round >= WARM_UP_ROUNDS) {
                    latencies.get(kind).add(milliseconds);
                }
            }
        }
        System.out.printf("%n1. Key press (Return) to the chosen path, %d rounds after %d of "
                + "warm-up, ms:%n", rounds, WARM_UP_ROUNDS);
        System.out.printf("  %-26s %8s %8s %8s %8s %8s %8s%n", "", "min", "p10", "median", "p90",
                "max", "runs");
        for (int kind = 0; kind < names.length; kind++) {
            double[] values = values(latencies.get(kind));
            System.out.printf("  %-26s %8.2f %8.2f %8.2f %8.2f %8.2f %8d%n", names[kind],
                    quantile(values, 0), quantile(values, 0.1), quantile(values, 0.5),
                    quantile(values, 0.9), quantile(values, 1), values.length);
        }
        double peerMedian = quantile(values(latencies.get(0)), 0.5);
        double lateMedian = quantile(values(latencies.get(1)), 0.5);
        for (int kind = 2; kind < names.length; kind++) {
            double median = quantile(values(latencies.get(kind)), 0.5);
            System.out.printf("  %s: %+.2f ms above the peer (target: at most +3 ms), "
                    + "%+.2f ms above the peer printing after destroy%n", names[kind],
                    median - peerMedian, median - lateMedian);
        }
        if (failures > 0) {
            System.out.printf("  %d runs did not return the chosen file and were left out%n",
                    failures);
        }
    }

    private double peerLatency(Peer program) throws Exception {
        // The other peer process may still be taking its dialog down.
        if (!Desktop.awaitGone(PEER_TITLE)) {
            throw new IllegalStateException("the other bare chooser's dialog stays open");
        }
        program.open();
        Desktop.focus(PEER_TITLE);
        pause(SETTLE_MILLISECONDS);
        long pressed = press("Return");
        Arrival arrival = program.result();
        if (arrival == null || !chosen.equals(arrival.path)) {
            press("Escape");
            program.result();
            return Double.NaN;
        }
        return (arrival.nanos - pressed) / 1e6;
    }

    private double ourLatency(OSAccess.PathFilter filter) throws Exception {
        Future<Arrival> dialog = callers.submit(() -> {
            String path = access.doFileDialog(url(one), false, false, false, false, filter, null);
            return new Arrival(path, System.nanoTime());
        });
        Desktop.focus(OUR_TITLE);
        pause(SETTLE_MILLISECONDS);
        long pressed = press("Return");
        Arrival arrival;
        try {
            arrival = dialog.get(20, TimeUnit.SECONDS);
        } catch (TimeoutException e) {
            press("Escape");
            dialog.get(20, TimeUnit.SECONDS);
            return Double.NaN;
        }
        return chosen.equals(arrival.path) ? (arrival.nanos - pressed) / 1e6 : Double.NaN;
    }

    // The Java filter's share in listing a folder of 10,000 files.

    private void filterShare() throws Exception {
        String[] names = {"Java filter", "null filter"};
        List<List<Double>> cpu = List.of(new ArrayList<>(), new ArrayList<>());
        List<Double> calls = new ArrayList<>();
        int listingRounds = Math.max(5, rounds / 3);
        for (int round = 0; round < 1 + listingRounds; round++) {
            for (int turn = 0; turn < names.length; turn++) {
                int kind = (round + turn) % names.length;
                Counting filter = kind == 0 ? new Counting(".dat") : null;
                double milliseconds = listingCpu(filter);
                if (round >= 1) {
                    cpu.get(kind).add(milliseconds);
                    if (filter != null) {
                        calls.add(filter.calls.get() / (double) FILES);
                    }
                }
            }
        }
        double withJava = quantile(values(cpu.get(0)), 0.5);
        double withNull = quantile(values(cpu.get(1)), 0.5);
        System.out.printf("%n3. Listing %,d files: the UI thread's CPU time from the call to a "
                + "settled list, %d rounds after 1 of warm-up, ms:%n", FILES, listingRounds);
        for (int kind = 0; kind < names.length; kind++) {
            double[] values = values(cpu.get(kind));
            System.out.printf("  %-26s median %8.1f   p10 %8.1f   p90 %8.1f%n", names[kind],
                    quantile(values, 0.5), quantile(values, 0.1), quantile(values, 0.9));
        }
        double callsPerFile = quantile(values(calls), 0.5);
        System.out.printf("  difference of the medians %.1f ms, %.2f us a file; the dialog "
                + "asked the Java filter %.2f times a file%n", withJava - withNull,
                (withJava - withNull) * 1000 / FILES, callsPerFile);

        String[] paths;
        try (Stream<Path> files = Files.list(many)) {
            paths = files.map(Path::toString).sorted().toArray(String[]::new);
        }
        double[][] perCall = new double[names.length][PATH_ROUNDS];
        for (int round = -1; round < PATH_ROUNDS; round++) {
            for (int turn = 0; turn < names.length; turn++) {
                int kind = (round + 1 + turn) % names.length;
                long nanos = askAll(paths, kind == 0 ? new Counting(".dat") : null);
                if (round >= 0) {
                    perCall[kind][round] = nanos / 1e3 / paths.length;
                }
            }
        }
        System.out.printf("  the filter's path alone (the delegate's question for each file: "
                + "regular-file test, NFC, JNI call), %d rounds over the %,d files, us a call:%n",
                PATH_ROUNDS, paths.length);
        for (int kind = 0; kind < names.length; kind++) {
            System.out.printf("  %-26s median %8.2f   p10 %8.2f   p90 %8.2f%n", names[kind],
                    quantile(perCall[kind], 0.5), quantile(perCall[kind], 0.1),
                    quantile(perCall[kind], 0.9));
        }
        double share = (quantile(perCall[0], 0.5) - quantile(perCall[1], 0.5)) * callsPerFile;
        System.out.printf("  filter's share: %.2f us a file (target: at most 10 us)%n", share);
    }

    /** The UI thread's CPU time, in ms, from the call until the list has settled. */
    private double listingCpu(Counting filter) throws Exception {
        Thread ui = uiThread();
        long before = THREADS.getThreadCpuTime(ui.getId());
        Future<String> dialog = callers.submit(() -> access.doFileDialog(url(many), false, false,
                false, false, filter, null));
        Desktop.focus(OUR_TITLE);
        while (filter != null && filter.calls.get() < FILES) {
            pause(50);
        }
        // Settled: three quarter-seconds in a row in which the UI thread worked under a tenth
        // of the time. GTK keeps a list this long busy at about 2% of a core meanwhile.
        long last = THREADS.getThreadCpuTime(ui.getId());
        for (int quiet = 0; quiet < 3; ) {
            pause(250);
            long now = THREADS.getThreadCpuTime(ui.getId());
            quiet = now - last < 25_000_000 ? quiet + 1 : 0;
            last = now;
        }
        press("Escape");
        dialog.get(20, TimeUnit.SECONDS);
        return (last - before) / 1e6;
    }

    /** The library's UI thread, which runs the dialogs; it exists after the first dialog. */
    private static Thread uiThread() {
        return Thread.getAllStackTraces().keySet().stream()
                .filter(thread -> thread.getName().equals("UI thread")).findFirst()
                .orElseThrow(() -> new IllegalStateException("no UI thread"));
    }

    // The waiting thread while a dialog stays open.

    private void waitingThread() throws Exception {
        System.out.printf("%n2. CPU time while a dialog stays open for %d s, ms "
                + "(%% of one core):%n", OPEN_MILLISECONDS / 1000);

        peer.open();
        Desktop.focus(PEER_TITLE);
        pause(1000);
        long jvmBefore = SYSTEM.getProcessCpuTime();
        long peerBefore = peer.cpuNanos();
        pause(OPEN_MILLISECONDS);
        long jvm = SYSTEM.getProcessCpuTime() - jvmBefore;
        long bare = peer.cpuNanos() - peerBefore;
        press("Escape");
        peer.result();

        Counting filter = new Counting(".txt");
        Thread[] caller = new Thread[1];
        Future<String> dialog = callers.submit(() -> {
            caller[0] = Thread.currentThread();
            return access.doFileDialog(url(one), false, false, false, false, filter, null);
        });
        long[] ours = openFor(dialog, caller);

        // A Swing application's event dispatch thread, which processNextEvent keeps serving.
        CompletableFuture<String> result = new CompletableFuture<>();
        Thread[] dispatcher = new Thread[1];
        EventQueue.invokeLater(() -> {
            dispatcher[0] = Thread.currentThread();
            result.complete(access.openFile(one.toFile(), filter));
        });
        long[] dispatch = openFor(result, dispatcher);

        System.out.printf("  %-52s %8s%n", "peer: bare chooser process (all its threads)",
                share(bare));
        System.out.printf("  %-52s %8s%n", "peer: this Java VM, idle meanwhile", share(jvm));
        System.out.printf("  %-52s %8s%n", "ours: waiting thread, a plain Java thread",
                share(ours[0]));
        System.out.printf("  %-52s %8s%n", "ours: UI thread (GTK's loop)", share(ours[1]));
        System.out.printf("  %-52s %8s%n", "ours: the whole Java VM", share(ours[2]));
        System.out.printf("  %-52s %8s%n", "ours: waiting thread, the event dispatch thread",
                share(dispatch[0]));
        System.out.printf("  %-52s %8s%n", "ours: the whole Java VM, Swing waiting",
                share(dispatch[2]));
        System.out.println("  target: the waiting thread at most 5% of one core");
    }

    /** The waiting thread's, the UI thread's and the process's CPU time over the open time. */
    private long[] openFor(Future<String> dialog, Thread[] waiting) throws Exception {
        Desktop.focus(OUR_TITLE);
        pause(1000);
        long ui = uiThread().getId();
        long waitingId = waiting[0].getId();
        long[] before = {THREADS.getThreadCpuTime(waitingId), THREADS.getThreadCpuTime(ui),
            SYSTEM.getProcessCpuTime()};
        pause(OPEN_MILLISECONDS);
        long[] spent = {THREADS.getThreadCpuTime(waitingId) - before[0],
            THREADS.getThreadCpuTime(ui) - before[1], SYSTEM.getProcessCpuTime() - before[2]};
        press("Escape");
        dialog.get(20, TimeUnit.SECONDS);
        return spent;
    }

    private static String share(long nanos) {
        return String.format("%8.1f (%.2f%%)", nanos / 1e6, nanos / 1e4 / OPEN_MILLISECONDS);
    }

    private static void pause(long milliseconds) throws InterruptedException {
        Thread.sleep(milliseconds);
    }

    private static String url(Path folder) {
        return folder.toUri().toASCIIString();
    }

    private static double[] values(List<Double> list) {
        return list.stream().mapToDouble(Double::doubleValue).toArray();
    }

    private static double quantile(double[] values, double fraction) {
        if (values.length == 0) {
            return Double.NaN;
        }
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        return sorted[(int) Math.round(fraction * (sorted.length - 1))];
    }
}
