/* The bridge library's exports for native code in the process: the Java VM
 * that loaded it and the conversions between Java strings and the platform's
 * string objects. */
#ifndef HOSTBRIDGE_H
#define HOSTBRIDGE_H

#include <jni.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The platform's immutable UTF-16 string object; a CFStringRef is the same
 * object seen read-only. */
typedef struct NSString NSString;
typedef const struct NSString *CFStringRef;

#define HOSTBRIDGE_EXPORT __attribute__((visibility("default")))

/* The Java VM that loaded the library; null before JNI_OnLoad and after
 * JNI_OnUnload. */
HOSTBRIDGE_EXPORT extern JavaVM *theVM;

/* Each conversion copies UTF-16 units as they are (surrogates and U+0000
 * included), takes the calling thread's JNIEnv and gives null for null
 * without any JNI call. A jstring result is a new local reference owned by
 * the caller. */

/* An autoreleased string, or nil when the JVM cannot give the characters
 * (its OutOfMemoryError stays pending). It belongs to the calling thread's
 * innermost autorelease pool scope. Each native method of this library runs
 * inside a scope of its own, so a Java thread that calls them millions of
 * times keeps flat memory; strings converted outside any scope are released
 * only when their thread ends. Native code that converts on a long-lived
 * thread therefore converts inside a call of one of this library's native
 * methods, or on a thread that ends once its work is done. */
HOSTBRIDGE_EXPORT NSString *ConvertToNSString(JNIEnv *env, jstring javaString);

/* Null with the JVM's OutOfMemoryError pending when the Java string cannot be
 * made; the caller checks for it. */
HOSTBRIDGE_EXPORT jstring CreateJavaStringFromNSString(JNIEnv *env, NSString *str);
HOSTBRIDGE_EXPORT jstring CreateJavaStringFromCFStringRef(JNIEnv *env, CFStringRef str);

/* Null when the scratch buffer cannot be allocated. A Java exception pending
 * afterwards is logged and, unless JNU_NO_COCOA_EXCEPTION is set, raised as
 * the platform exception NSGenericException, which unwinds out of the call. */
HOSTBRIDGE_EXPORT jstring NSStringToJavaString(JNIEnv *env, NSString *str);

/* The path in Unicode Normalization Form C, then as NSStringToJavaString. */
HOSTBRIDGE_EXPORT jstring NormalizedPathJavaStringFromNSString(JNIEnv *env, NSString *path);

#ifdef __cplusplus
}
#endif

#endif
