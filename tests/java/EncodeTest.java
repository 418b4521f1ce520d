import static com.tovekware.vexa.TovekBitmapFactory.*;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;

import android.graphics.Bitmap;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import org.junit.Test;

/** Encoding and comparing. */
public class EncodeTest extends Fixture {
  private final String path = save(new byte[0]);

  private byte[] saved() throws IOException {
    return Files.readAllBytes(Path.of(path));
  }

  @Test
  public void aBitmapGivesTheBytesOfTheCApi() throws IOException {
    for (int format : new int[] {RGBA, RGB565}) {
      Image image = decode(PHOTO, format, WIDTH, HEIGHT);
      byte[] expected = Probe.encode(image.bytes(), format, WIDTH, HEIGHT, 80, false, null);
      assertEquals(1, nativeEncodeFile(image.toBitmap(), path, 0, 0, 80, new Options()));
      assertArrayEquals(expected, saved());

      for (int room : new int[] {expected.length + 9, 1000}) {
        byte[] out = new byte[room];
        assertEquals(expected.length, nativeEncodeByteArray(image.toBitmap(), out, 0, 80, null));
        assertArrayEquals(Arrays.copyOf(expected, room), out);
      }
    }
  }

  @Test
  public void aSavedCopyKeepsTheExif() {
    Image image = decode(PHOTO, RGB565, 160, 140);
    Options options = options(RGB565, 1);
    assertEquals(1, GetExifData(PATH, 0, options));
    assertEquals(1, nativeEncodeFileFromByte(image.bytes(), path, 160, 140, 90, options));
    recycleNativeBuffer(options.mExifHandle);
    assertEquals(0, nativeEncodeFileFromByte(image.bytes(), path, 160, 140, 90, options));

    assertEquals(1, GetExifData(path, 0, options));
    assertEquals(MODEL, Probe.cameraModel(options.mExifHandle));
    recycleNativeBuffer(options.mExifHandle);
    decode(Probe.encode(image.bytes(), RGB565, 160, 140, 90, false, null), RGBA, 160, 140)
        .assertFills(nativeDecodeFile(path, new Options()));
  }

  @Test
  public void pixelsThatCannotBeReadAreRefused() throws IOException {
    Bitmap alpha = Bitmap.createBitmap(16, 16, Bitmap.Config.ALPHA_8);
    Bitmap padded = Bitmap.createPadded(16, 16, Bitmap.Config.ARGB_8888, 4);
    assertEquals(0, nativeEncodeFile(alpha, path, 0, 0, 90, null));
    assertEquals(0, nativeEncodeFile(padded, path, 0, 0, 90, null));
    assertEquals(0, nativeEncodeFileFromByte(new byte[16 * 16 * 4 - 1], path, 16, 16, 90, null));
    assertEquals(0, nativeEncodeFileFromByte(new byte[4], path, 1 << 15, 1 << 15, 90, null));
    Bitmap.failNextLock();
    assertEquals(0, nativeEncodeByteArray(QUARTER.toBitmap(), new byte[9], 0, 90, null));
    assertEquals(
        "libxjpegformondrel: AndroidBitmap_lockPixels() failed ! error=-2", Probe.takeErrors());
    assertEquals(0, saved().length);
  }

  @Test
  public void comparisonGivesThePeakSignalToNoiseRatio() {
    Bitmap a = Bitmap.createBitmap(2, 1, Bitmap.Config.ARGB_8888);
    Bitmap b = Bitmap.createBitmap(2, 1, Bitmap.Config.ARGB_8888);
    b.pixels().put(2, (byte) 16);
    double[][] cases = { // bytes compared, result
      {4, 20 * Math.log10(255 / 8.0)}, {2, Double.POSITIVE_INFINITY}, {-1, Double.NaN}, {9, -1}
    };
    for (double[] c : cases) {
      assertEquals(c[1], CompareJPEG(a, b, "pair", (int) c[0], 101, 0, 0, 0, 0), 1e-9);
    }
    b.recycle();
    assertEquals(-1, CompareJPEG(a, b, "pair", 4, 101, 0, 0, 0, 0), 0);
    assertLogged("DecodeJPEGFromFile : AndroidBitmap_lockPixels(), pixels2 failed ! error=-2");
  }
}
