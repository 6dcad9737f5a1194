package testsupport;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/** Collects failed expectations and ends the program with status 1 when there are any. */
public final class Check {
    private final List<String> failures = new ArrayList<>();
    private int count;

    public void that(boolean holds, String what) {
        count++;
        if (!holds) {
            failures.add(what);
        }
    }

    public void equal(Object expected, Object actual, String what) {
        that(Objects.equals(expected, actual),
                what + ": expected " + show(expected) + ", got " + show(actual));
    }

    public void finish(String program) {
        if (failures.isEmpty()) {
            System.out.println(program + ": all " + count + " checks passed");
            return;
        }
        for (String failure : failures) {
            System.out.println("FAILED: " + failure);
        }
        System.out.println(program + ": " + failures.size() + " of " + count + " checks failed");
        System.exit(1);
    }

    /** A text with every unit outside printable ASCII as \\uXXXX, so surrogates show. */
    public static String show(Object value) {
        if (!(value instanceof String)) {
            return String.valueOf(value);
        }
        StringBuilder shown = new StringBuilder("\"");
        for (char unit : ((String) value).toCharArray()) {
            if (unit >= 0x20 && unit < 0x7f) {
                shown.append(unit);
            } else {
                shown.append(String.format("\\u%04X", (int) unit));
            }
        }
        return shown.append('"').toString();
    }
}
