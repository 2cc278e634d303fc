#pragma once
// The one declaration of the NDK's log header the game uses, so the Android-only sources can
// be checked for syntax and types on a machine without the NDK.
#ifdef __cplusplus
extern "C" {
#endif
enum { ANDROID_LOG_INFO = 4, ANDROID_LOG_WARN = 5, ANDROID_LOG_ERROR = 6 };
int __android_log_print(int prio, const char* tag, const char* fmt, ...);
#ifdef __cplusplus
}
#endif
