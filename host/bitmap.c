/* The stand-in for Android's bitmap interface. All state is in the Java object. */
#include <android/bitmap.h>

/* Answers the bitmap calls by looking up fields and methods of the Java object by name on each
   call, so the names and signatures here must match its class. A null bitmap is refused before any
   JNI call. Locking yields the address of a direct buffer, and each successful lock is to be
   paired with an unlock. */
static jint int_field(JNIEnv* env, jobject bitmap, const char* name) {
  const jclass type = (*env)->GetObjectClass(env, bitmap);
  const jfieldID field = (*env)->GetFieldID(env, type, name, "I");
  (*env)->DeleteLocalRef(env, type);
  return (*env)->GetIntField(env, bitmap, field);
}

static jmethodID method(JNIEnv* env, jobject bitmap, const char* name, const char* signature) {
  const jclass type = (*env)->GetObjectClass(env, bitmap);
  /* The ID outlives the local class reference deleted below, because the bitmap itself keeps its
     class loaded. */
  const jmethodID id = (*env)->GetMethodID(env, type, name, signature);
  (*env)->DeleteLocalRef(env, type);
  return id;
}

/* The outcome of a call into the bitmap. Leaves no exception pending. */
static int call_result(JNIEnv* env) {
  /* Clearing matters because most JNI functions must not be called while an exception is pending. */
  if (!(*env)->ExceptionCheck(env)) return ANDROID_BITMAP_RESULT_SUCCESS;
  (*env)->ExceptionClear(env);
  return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
}

int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
  if (!bitmap) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  info->width = (uint32_t)int_field(env, bitmap, "width");
  info->height = (uint32_t)int_field(env, bitmap, "height");
  info->stride = (uint32_t)int_field(env, bitmap, "rowBytes");
  info->format = int_field(env, bitmap, "nativeFormat");
  info->flags = 0;
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels) {
  if (!bitmap) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  const jmethodID lock = method(env, bitmap, "lockPixels", "()Ljava/nio/ByteBuffer;");
  const jobject buffer = (*env)->CallObjectMethod(env, bitmap, lock);
  const int result = call_result(env);
  /* After an exception there is no buffer to use, so `*pixels` stays untouched. On success the
     local reference is dropped, and the Java side must keep the buffer alive while its address is
     in use. */
  if (result != ANDROID_BITMAP_RESULT_SUCCESS) return result;
  *pixels = (*env)->GetDirectBufferAddress(env, buffer);
  (*env)->DeleteLocalRef(env, buffer);
  return result;
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
  if (!bitmap) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  (*env)->CallVoidMethod(env, bitmap, method(env, bitmap, "unlockPixels", "()V"));
  return call_result(env);
}
