/* The natives of Probe.java for the C API and the registry, for the Java tests to judge by. */
#include <jni.h>
#include <stdlib.h>

#include "xjpeg/xjpeg.h"

static jbyteArray to_java(JNIEnv* env, const void* bytes, jint size) {
  const jbyteArray array = (*env)->NewByteArray(env, size);
  (*env)->SetByteArrayRegion(env, array, 0, size, bytes);
  return array;
}

JNIEXPORT jint Java_Probe_handleCount(JNIEnv* env, jclass type) {
  (void)env, (void)type;
  return xjpeg_java_handle_count();
}

JNIEXPORT jbyteArray Java_Probe_read(JNIEnv* env, jclass type, jint handle, jint size) {
  (void)type;
  /* `size` must not exceed what the object holds. A handle without an address gives null, not an
     empty array. */
  const void* bytes = xjpeg_java_handle_address(handle);
  return bytes ? to_java(env, bytes, size) : NULL;
}

JNIEXPORT jstring Java_Probe_cameraModel(JNIEnv* env, jclass type, jint handle) {
  (void)type;
  /* The address comes without a type, so the handle must be that of an ExifInfo. */
  const ExifInfo* exif = xjpeg_java_handle_address(handle);
  return exif && exif->model ? (*env)->NewStringUTF(env, exif->model) : NULL;
}

JNIEXPORT jbyteArray Java_Probe_encode(JNIEnv* env, jclass type, jbyteArray pixels, jint format,
                                       jint width, jint height, jint quality, jboolean progressive,
                                       jstring model) {
  (void)type;
  /* The encoder sees this only if there is a model; otherwise raw.exif stays null and the
     orientation is not passed on either. */
  ExifInfo exif = {.orientation = 1};
  RawInfo raw = {.width = width, .height = height, .format = format, .progressive = progressive};
  if (model) {
    exif.model = (char*)(*env)->GetStringUTFChars(env, model, NULL);
    raw.exif = &exif;
  }
  raw.pixels = (uint8_t*)(*env)->GetByteArrayElements(env, pixels, NULL);
  uint8_t* jpeg = NULL;
  int32_t size = 0;
  const int encoded = zem_enc_jpeg_to_buffer(&raw, &jpeg, &size, quality);
  (*env)->ReleaseByteArrayElements(env, pixels, (jbyte*)raw.pixels, JNI_ABORT);
  if (model) (*env)->ReleaseStringUTFChars(env, model, exif.model);
  /* The JPEG has to be copied into a Java array before its buffer is freed. If encoding fails,
     `jpeg` may still be null, which free() ignores. */
  const jbyteArray result = encoded ? to_java(env, jpeg, size) : NULL;
  free(jpeg);
  return result;
}

JNIEXPORT jboolean Java_Probe_decode(JNIEnv* env, jclass type, jbyteArray jpeg, jint format,
                                     jint width, jint height, jbyteArray out) {
  (void)type;
  jbyte* input = (*env)->GetByteArrayElements(env, jpeg, NULL);
  /* These elements may be a copy of `out`, so they are released with mode 0, which writes the
     pixels back. Those of the input are released with JNI_ABORT, which drops them. */
  jbyte* pixels = (*env)->GetByteArrayElements(env, out, NULL);
  DecInfo* info =
      TOVEKDORV_CreateDecInfo(XJPEG_IO_MEMORY, input, (*env)->GetArrayLength(env, jpeg), format, 0);
  const int decoded = TOVEKDORV_DecodeJPEG(info, (uint8_t*)pixels, width, height);
  /* The request was given the input's elements, so it is destroyed before they are released. */
  TOVEKDORV_DestroyDecInfo(info);
  (*env)->ReleaseByteArrayElements(env, out, pixels, 0);
  (*env)->ReleaseByteArrayElements(env, jpeg, input, JNI_ABORT);
  /* Success is exactly 1; any other nonzero result must not turn into true. */
  return decoded == 1;
}
