package hostbridgetest;

import testsupport.Check;

/** Load hooks, null handling and unit-for-unit round trips of the five conversions. */
public final class StringBridgeTest {
    private StringBridgeTest() {
    }

    public static void main(String[] args) {
        Check check = new Check();

        check.that(Natives.theVMIsThisVM(), "JNI_OnLoad keeps the loading VM in theVM");
        check.equal(0x10002, Natives.unloadAndLoadAgain(),
                "JNI_OnLoad result, after JNI_OnUnload cleared theVM");
        check.that(Natives.theVMIsThisVM(), "theVM after loading again");

        check.that(Natives.nullInputsGiveNullWithoutJni(), "null in gives null out");

        String[] texts = {
            "",
            "/home/me/Documents/report.txt",
            "Gr\u00FC\u00DFe \u20AC \u4E2D\u6587",
            "\uD83D\uDE00 \uD834\uDD1E",
            "a\u0000b\u0000",
            "\uD800",
            "x\uDC00y",
            "\uDC00\uD800",
            "end\uD83D",
            "long path/".repeat(1000) + "\uD83D\uDE00",
        };
        for (String text : texts) {
            long string = Natives.toNSString(text);
            check.that(string != 0, "ConvertToNSString gives a string for " + Check.show(text));
            for (int conversion : Natives.CONVERSIONS) {
                check.equal(text, Natives.fromNSString(string, conversion),
                        Natives.CONVERSION_NAMES[conversion] + " round trip");
            }
        }

        String[][] decomposed = {
            {"e\u0301", "\u00E9"},
            {"/home/me/Cafe\u0301/re\u0301sume\u0301.txt", "/home/me/Caf\u00E9/r\u00E9sum\u00E9.txt"},
            {"A\u030A\uD83D\uDE00", "\u00C5\uD83D\uDE00"},
        };
        for (String[] pair : decomposed) {
            long string = Natives.toNSString(pair[0]);
            check.equal(pair[1], Natives.fromNSString(string, Natives.NORMALIZED_PATH),
                    "NormalizedPathJavaStringFromNSString composes");
            for (int conversion : new int[] {Natives.CREATE_FROM_NSSTRING,
                    Natives.CREATE_FROM_CFSTRINGREF, Natives.NSSTRING_TO_JAVA_STRING}) {
                check.equal(pair[0], Natives.fromNSString(string, conversion),
                        Natives.CONVERSION_NAMES[conversion] + " keeps the decomposed form");
            }
        }

        check.finish("StringBridgeTest");
    }
}
