import static com.tovekware.vexa.TovekImageUtils.*;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;
import org.junit.Test;

/** Resizing, cropping and converting. */
public class ImageUtilsTest extends Fixture {
  private static final Image SOURCE = Image.pattern(10, 8);

  private static int[] info(int width, int height) {
    return new int[] {0, 0, width, height};
  }

  private static byte[] bytes(int... values) {
    byte[] bytes = new byte[values.length];
    for (int i = 0; i < values.length; i++) bytes[i] = (byte) values[i];
    return bytes;
  }

  @Test
  public void resizeAveragesOrDoesNothing() {
    byte[] four = bytes(0, 40, 80, 255, 40, 80, 120, 255, 10, 50, 90, 255, 30, 70, 110, 255);
    byte[] one = new byte[4];
    TkResizeImage(four, one, info(3, 2), info(1, 1));
    TkResizeImage(four, one, info(2, 2), info(1, 2));
    TkResizeImage(four, one, new int[] {0, 0, 2}, info(1, 1));
    TkResizeImage(four, one, info(2, 2), null);
    assertArrayEquals(new byte[4], one);
    TkResizeImage(four, one, info(2, 2), info(1, 1));
    assertArrayEquals(bytes(20, 60, 100, 255), one);
  }

  @Test
  public void cropCopiesRowsOfBytesOrNothing() {
    for (int left : new int[] {0, 3}) {
      byte[] expected = SOURCE.crop(left, 2, 7, 6).bytes();
      int[] rect = {4 * left, 2, 4 * (left + 7), 8};
      byte[] out = new byte[expected.length];
      TkCropImage(SOURCE.bytes(), out, info(40, 8), rect);
      assertArrayEquals(expected, out);
      out = new byte[expected.length];
      TkCropImageWithBitmap(SOURCE.toBitmap(), out, info(40, 8), rect);
      assertArrayEquals(expected, out);
    }

    int max = Integer.MAX_VALUE;
    int[][] unfit = {
      {0, 0, 41, 1}, {0, 8, 4, 9}, {-4, 0, 4, 1}, {0, -1, 4, 1}, {0, 0, 40, 3},
      {0, 0, max, max}, {0}
    };
    byte[] out = new byte[119];
    for (int[] rect : unfit) TkCropImage(SOURCE.bytes(), out, info(40, 8), rect);
    TkCropImageWithBitmap(null, out, info(40, 8), new int[] {0, 0, 4, 1});
    assertArrayEquals(new byte[119], out);
  }

  @Test
  public void aBitmapIsCopiedWithoutItsPaddingOrNotAtAll() {
    Bitmap padded = Bitmap.createPadded(2, 2, Bitmap.Config.RGB_565, 1);
    padded.pixels().put(bytes(1, 2, 3, 4, 99, 5, 6, 7, 8, 99));
    ByteBuffer out = ByteBuffer.allocateDirect(8);
    assertEquals(1, TkMakeBufferFromBitmap(padded, out));
    assertEquals(ByteBuffer.wrap(bytes(1, 2, 3, 4, 5, 6, 7, 8)), out);

    assertEquals(0, TkMakeBufferFromBitmap(padded, ByteBuffer.allocateDirect(7)));
    assertLogged("TkMakeBufferFromBitmap: pixelCount > bufferCapacity !");
    assertEquals(0, TkMakeBufferFromBitmap(Bitmap.createBitmap(1, 1, Bitmap.Config.ALPHA_8), out));
    assertLogged("TkMakeBufferFromBitmap: bitmapInfo.format is 8 !");
    assertEquals(0, TkMakeBufferFromBitmap(padded, ByteBuffer.allocate(8)));
    assertLogged("TkMakeBufferFromBitmap : GetDirectBufferAddress() failed !");
  }

  @Test
  public void anOddSizedFrameIsConvertedWithItsOwnChroma() {
    byte[] frame =
        bytes(128, 255, 0, 128, 128, 0, 100, 100, 100, 128, 128, 255, 0, 128, 255, 128, 128);
    Image expected =
        new Image(3, 3, 4, bytes(
            128, 128, 128, 255, 255, 255, 255, 255, 178, 0, 0, 255,
            128, 128, 128, 255, 128, 128, 128, 255, 178, 0, 0, 255,
            100, 56, 255, 255, 100, 56, 255, 255, 100, 144, 0, 255));
    Bitmap bitmap = expected.blankBitmap();
    TkConvertYUV420ToRGBA(bitmap, new byte[frame.length - 1], 3, 3);
    TkConvertYUV420ToRGBA(bitmap, new byte[99], 3, 4);
    new Image(3, 3, 4).assertFills(bitmap);
    TkConvertYUV420ToRGBA(bitmap, frame, 3, 3);
    expected.assertFills(bitmap);
  }
}
