/** What the tests see of the native side: the C API, the registry of handles and the log. */
final class Probe {
  static {
    System.loadLibrary("xjpeg_probe");
  }

  private Probe() {}

  /** The error lines since the last call, each after its tag, joined as they stand. */
  static native String takeErrors();

  static native int handleCount();

  /** The first bytes of a native buffer; null if there is no such buffer. */
  static native byte[] read(int handle, int size);

  static native String cameraModel(int exifHandle);

  /** With an Exif block that names the camera's model, unless that is null. */
  static native byte[] encode(
      byte[] pixels, int format, int width, int height, int quality, boolean progressive,
      String model);

  static native boolean decode(byte[] jpeg, int format, int width, int height, byte[] out);
}
