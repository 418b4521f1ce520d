import static com.tovekware.vexa.TovekBitmapFactory.*;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.Arrays;
import org.junit.Test;

/** The natives that decode in one call. */
public class OneShotTest extends Fixture {
  private static final int EXIF_ORIENTATION = 0x1000;

  /** The photo from offset 5, between other bytes. */
  private static final byte[] WRAPPED =
      ByteBuffer.allocate(PHOTO.length + 9).put(5, PHOTO).array();

  @Test
  public void everyFormGivesThePixelsOfTheCApi() {
    for (Image expected : new Image[] {FULL, QUARTER}) {
      int sample = WIDTH / expected.width();
      expected.assertFills(nativeDecodeFile(PATH, options(RGBA, sample)));
      expected.assertFills(nativeDecodeByteArray(WRAPPED, 5, PHOTO.length, options(RGBA, sample)));

      ByteBuffer out = expected.blankBuffer();
      assertEquals(1, nativeDecodeFileToBuffer(PATH, out, options(RGBA, sample)));
      expected.assertBegins(out);

      int[] words = new int[expected.width() * expected.height()];
      assertEquals(1, nativeDecodeFileToIntBuffer(PATH, words, options(RGBA, sample)));
      out = expected.blankBuffer().order(ByteOrder.nativeOrder());
      out.asIntBuffer().put(words);
      expected.assertBegins(out);
    }
    Image rgb565 = decode(PROGRESSIVE, RGB565, WIDTH, HEIGHT);
    ByteBuffer out = rgb565.blankBuffer();
    assertEquals(
        1,
        nativeDecodeByteArrayToBuffer(PROGRESSIVE, out, 0, PROGRESSIVE.length, options(RGB565, 0)));
    rgb565.assertBegins(out);
  }

  @Test
  public void theOptionsChooseTheSizeAndReceiveTheImagesOwn() {
    Options options = options(RGBA, 3);
    decode(PHOTO, RGBA, 213, 187).assertFills(nativeDecodeFile(PATH, options));
    assertEquals(WIDTH, options.mWidth);
    assertEquals(HEIGHT, options.mHeight);

    options.mWidth = 100;
    options.mHeight = 0;
    decode(PHOTO, RGBA, 100, 187).assertFills(nativeDecodeFile(PATH, options));
  }

  @Test
  public void aFileTooLargeToReadIsDecodedFromItsPath() {
    QUARTER.assertFills(nativeDecodeFile(save(Arrays.copyOf(PHOTO, 20 << 20)), options(RGBA, 4)));
  }

  /** The photo, stored as a camera held sideways would store it. */
  private static byte[] withOrientation(int orientation) {
    // The Exif block is little-endian: tag 0x112, type SHORT, count 1, then the value.
    byte[] entry = {0x12, 1, 3, 0, 1, 0, 0, 0};
    byte[] jpeg = PHOTO.clone();
    for (int at = 0; at + entry.length < jpeg.length; at++) {
      if (Arrays.equals(jpeg, at, at + entry.length, entry, 0, entry.length)) {
        jpeg[at + entry.length] = (byte) orientation;
        return jpeg;
      }
    }
    throw new AssertionError("no orientation");
  }

  @Test
  public void aSidewaysPhotoFillsABitmapOfItsUprightSize() {
    int[][] cases = {{6, 1}, {8, 4}}; // orientation, sample
    for (int[] c : cases) {
      byte[] jpeg = withOrientation(c[0]);
      Image expected = c[1] == 1 ? FULL : QUARTER;
      Options options = options(RGBA, c[1]);
      options.inDecodeFromOption = EXIF_ORIENTATION;
      expected.turned(c[0] == 6).assertFills(nativeDecodeByteArray(jpeg, 0, jpeg.length, options));
      assertEquals(WIDTH, options.mWidth);
      assertEquals(HEIGHT, options.mHeight);
    }
    Options options = options(RGBA, 4);
    options.inDecodeFromOption = EXIF_ORIENTATION;
    QUARTER.assertFills(nativeDecodeByteArray(PHOTO, 0, PHOTO.length, options));
  }

  /** A rectangle is one of the upright picture, and a negative side is the whole side of that. */
  @Test
  public void aRectangleOfASidewaysPhotoIsCutFromTheUprightPicture() {
    byte[] jpeg = withOrientation(8);
    int[][] cases = {{10, 20, 100, 50, 1}, {-3, 600, -1, 40, 1}, {8, 16, -1, 60, 4}}; // x y w h sample
    for (int[] c : cases) {
      Image upright = (c[4] == 1 ? FULL : QUARTER).turned(false);
      int x = Math.max(c[0], 0) / c[4];
      int y = Math.max(c[1], 0) / c[4];
      int w = c[2] < 0 ? upright.width() : c[2] / c[4];
      int h = c[3] / c[4];
      Options options = options(RGBA, c[4]);
      options.inDecodeFromOption = EXIF_ORIENTATION;
      upright
          .crop(x, y, w, h)
          .assertFills(
              nativePartialDecodeByteArray(jpeg, 0, jpeg.length, c[0], c[1], c[2], c[3], options));
    }
  }

  @Test
  public void aRectangleIsTheCropOfTheWhole() {
    FULL.crop(33, 71, 101, 50)
        .assertFills(nativePartialDecodeFile(PATH, 33, 71, 101, 50, options(RGBA, 1)));
    FULL.crop(0, 540, WIDTH, 40)
        .assertFills(
            nativePartialDecodeByteArray(
                WRAPPED, 5, PHOTO.length, -5, 540, -1, 40, options(RGBA, 1)));

    Image expected = QUARTER.crop(10, 20, 30, 15);
    ByteBuffer out = expected.blankBuffer();
    assertEquals(
        1,
        nativePartialDecodeByteArrayToBuffer(
            WRAPPED, out, 5, PHOTO.length, 41, 82, 123, 61, options(RGBA, 4)));
    expected.assertBegins(out);
  }

  @Test
  public void aFailureNamesItsReason() {
    assertNull(nativeDecodeFile(null, new Options()));
    assertLogged("parameter is null");
    assertNull(nativeDecodeFile("/no/such/%s.jpg", new Options()));
    assertLogged("Error : can't file open in getFileSize : /no/such/%s.jpg");
    assertNull(nativeDecodeFile(save(new byte[0]), new Options()));
    assertLogged("Error : Illegal file open in getFileSize");
    assertNull(nativeDecodeByteArray(TEXT, 0, TEXT.length, new Options()));
    assertLogged("not supported file type");
    assertNull(nativeDecodeFile(PATH, options(RGBA, 2 * WIDTH + 1)));
    assertLogged("not supported decoding size");
    assertNull(nativePartialDecodeFile(PATH, 8, 16, 3, 40, options(RGBA, 4)));
    assertLogged("incorrect rect size - x : 2, y : 4, w : 0, h : 10");
    assertEquals(0, nativeDecodeFileToBuffer(PATH, ByteBuffer.allocate(1 << 21), new Options()));
    assertLogged("DecodeJPEGFromFile : GetDirectBufferAddress() failed ! error=0");
    for (int format : new int[] {RGB565, I420, NV21}) {
      assertNull(nativeDecodeFile(PATH, options(format, 4)));
      assertLogged("illegal option field inPreferredConfig");
      assertNull(
          nativePartialDecodeByteArray(PHOTO, 0, PHOTO.length, 0, 0, 8, 8, options(format, 1)));
      assertLogged("illegal option field inPreferredConfig");
    }

    Bitmap.failNextLock();
    assertNull(nativeDecodeFile(PATH, new Options()));
    assertLogged("DecodeJPEGFromFile : AndroidBitmap_lockPixels() failed ! error=-2");

    Options huge = new Options();
    huge.mWidth = huge.mHeight = 1 << 16;
    assertNull(nativeDecodeFile(PATH, huge));
    assertLogged("createBitmap fail");
  }

  @Test
  public void rangesAndOutputsThatDoNotFitAreRefused() {
    int size = PHOTO.length;
    int[][] ranges = {{-1, size}, {0, -1}, {0, 0}, {0, size + 1}, {Integer.MAX_VALUE, size}};
    for (int[] range : ranges) {
      assertNull(nativeDecodeByteArray(PHOTO, range[0], range[1], new Options()));
      assertEquals(0, GetImageInfoFromBuffer(PHOTO, range[0], range[1], new Options()));
      assertEquals(0, CreateDecodeInfoFromBuffer(PHOTO, range[0], range[1], new Options()));
    }

    ByteBuffer oneShort = ByteBuffer.allocateDirect(QUARTER.bytes().length - 1);
    assertEquals(0, nativeDecodeFileToBuffer(PATH, oneShort, options(RGBA, 4)));
    assertEquals(0, nativeDecodeFileToIntBuffer(PATH, new int[160 * 140 - 1], options(RGBA, 4)));
    assertEquals(
        0,
        nativePartialDecodeByteArrayToBuffer(
            PHOTO, oneShort, 0, size, 0, 0, 160, 140, options(RGBA, 1)));

    Options wrapsToZero = new Options();
    wrapsToZero.mWidth = wrapsToZero.mHeight = 1 << 16;
    assertEquals(0, nativeDecodeFileToBuffer(PATH, oneShort, wrapsToZero));
    assertNull(nativeDecodeFile(PATH, options(RGB565, 4)));
    assertNull(nativeDecodeFile(PATH, options(I420, 4)));
  }
}
