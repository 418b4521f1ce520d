/* The stand-in for Android's log. */
#include <android/log.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/log_listener.h"

/* Android cuts a formatted line at this size too. */
enum { kLineSize = 1024 };

/* Formats each line on the caller's stack, then delivers it under one mutex to the listener or,
   failing that, to `echo`. The mutex keeps a listener paired with its user pointer, and replacing
   a listener waits for a running callback to finish. */
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static HostLogListener current_listener;
static void* current_user;

static void echo(int priority, const char* tag, const char* text) {
  const size_t length = strlen(text);
  const int ends_line = length > 0 && text[length - 1] == '\n';
  fprintf(stderr, "%c/%s: %s%s", priority == ANDROID_LOG_ERROR ? 'E' : 'I', tag, text,
          ends_line ? "" : "\n");
}

void xjpeg_host_set_log_listener(HostLogListener listener, void* user) {
  pthread_mutex_lock(&mutex);
  current_listener = listener;
  current_user = user;
  pthread_mutex_unlock(&mutex);
}

int __android_log_vprint(int priority, const char* tag, const char* format, va_list arguments) {
  char text[kLineSize];
  vsnprintf(text, sizeof text, format, arguments);
  pthread_mutex_lock(&mutex);
  if (current_listener) {
    /* Runs with the mutex held, so a listener that logs or replaces the listener would deadlock. */
    current_listener(current_user, priority, tag, text);
  } else if (getenv("XJPEG_LOG")) {
    echo(priority, tag, text);
  }
  pthread_mutex_unlock(&mutex);
  return 1;
}
