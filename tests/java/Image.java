import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertNotNull;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;
import java.util.Random;

/** Packed pixels, for the tests to expect. */
record Image(int width, int height, int pixelBytes, byte[] bytes) {
  Image(int width, int height, int pixelBytes) {
    this(width, height, pixelBytes, new byte[width * height * pixelBytes]);
  }

  /** RGBA gradients with grain, so that no two places look alike. */
  static Image pattern(int width, int height) {
    Image image = new Image(width, height, 4);
    Random grain = new Random(1);
    ByteBuffer out = ByteBuffer.wrap(image.bytes);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        out.put((byte) (x * 200 / width + grain.nextInt(32)));
        out.put((byte) (y * 200 / height + grain.nextInt(32)));
        out.put((byte) ((x / 24 ^ y / 24) * 40));
        out.put((byte) 255);
      }
    }
    return image;
  }

  /** What lies outside this image is 0, unless {@code repeatEdgeRows} is set. */
  Image crop(int left, int top, int w, int h, boolean repeatEdgeRows) {
    Image part = new Image(w, h, pixelBytes);
    int from = Math.max(left, 0);
    int columns = Math.min(left + w, width) - from;
    for (int row = 0; row < h && columns > 0; row++) {
      int y = Math.min(Math.max(top + row, 0), height - 1);
      if (y == top + row || repeatEdgeRows) {
        System.arraycopy(
            bytes, (y * width + from) * pixelBytes,
            part.bytes, (row * w + from - left) * pixelBytes, columns * pixelBytes);
      }
    }
    return part;
  }

  Image crop(int left, int top, int w, int h) {
    return crop(left, top, w, h, false);
  }

  /** Turned by a quarter clockwise, or by three quarters. */
  Image turned(boolean clockwise) {
    Image turned = new Image(height, width, pixelBytes);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        int to = clockwise ? x * height + height - 1 - y : (width - 1 - x) * height + y;
        System.arraycopy(bytes, (y * width + x) * pixelBytes, turned.bytes, to * pixelBytes,
            pixelBytes);
      }
    }
    return turned;
  }

  Bitmap blankBitmap() {
    return Bitmap.createBitmap(
        width, height, pixelBytes == 4 ? Bitmap.Config.ARGB_8888 : Bitmap.Config.RGB_565);
  }

  Bitmap toBitmap() {
    Bitmap bitmap = blankBitmap();
    bitmap.pixels().put(bytes);
    return bitmap;
  }

  ByteBuffer blankBuffer() {
    return ByteBuffer.allocateDirect(bytes.length);
  }

  void assertBegins(ByteBuffer buffer) {
    byte[] actual = new byte[bytes.length];
    buffer.get(0, actual);
    assertArrayEquals(bytes, actual);
  }

  void assertFills(Bitmap bitmap) {
    assertNotNull(bitmap);
    assertArrayEquals(new int[] {width, height}, new int[] {bitmap.getWidth(), bitmap.getHeight()});
    assertBegins(bitmap.pixels());
  }
}
