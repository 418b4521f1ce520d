/* Reading the stand-in for Android's log. Without a listener its lines are dropped, unless the
 * environment variable XJPEG_LOG is set, which sends them to the standard error. */
#ifndef XJPEG_HOST_LOG_LISTENER_H_
#define XJPEG_HOST_LOG_LISTENER_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Called on the thread that logs, for one line at a time. */
typedef void (*HostLogListener)(void* user, int priority, const char* tag, const char* text);

/* Replaces the process's one listener; NULL removes it. */
void xjpeg_host_set_log_listener(HostLogListener listener, void* user);

#ifdef __cplusplus
}
#endif

#endif
