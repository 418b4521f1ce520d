import static com.tovekware.vexa.TovekBitmapRegionDecoderNative.*;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;

import android.graphics.Bitmap;
import com.tovekware.vexa.TovekBitmapFactory;
import com.tovekware.vexa.TovekBitmapFactory.Options;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.function.IntConsumer;
import java.util.stream.IntStream;
import org.junit.Test;

/** The region decoder. */
public class RegionTest extends Fixture {
  private static final int MODE_RGBA = 0;
  private static final int MODE_RGB565 = 1;

  private static int open(byte[] jpeg) {
    return nativeNewInstanceBuffer(jpeg, 0, jpeg.length, false, new Options()).mHandle;
  }

  private static void assertRefused(byte[] file, String message) {
    Options options = new Options();
    assertNull(nativeNewInstance(save(file), false, options));
    assertEquals("TkBitmapDecoder: " + message, Probe.takeErrors());
    assertEquals(0, options.mDecodeHandle);
  }

  @Test
  public void tilesAreCropsOfTheWhole() {
    // The third is too large to be read into memory.
    for (byte[] jpeg : new byte[][] {PHOTO, PROGRESSIVE, Arrays.copyOf(PHOTO, (10 << 20) + 1)}) {
      Options options = new Options();
      int decoder = nativeNewInstance(save(jpeg), false, options).mHandle;
      assertEquals(decoder, options.mDecodeHandle);
      assertEquals(WIDTH, nativeGetWidth(decoder));
      assertEquals(HEIGHT, nativeGetHeight(decoder));

      Image whole = decode(jpeg, RGBA, WIDTH, HEIGHT);
      // A whole progressive decode at a reduced size skips the last scans; a region's does not.
      int sample = jpeg == PROGRESSIVE ? 1 : 2;
      Image scaled = decode(jpeg, RGB565, WIDTH / sample, HEIGHT / sample);
      for (int[] at : new int[][] {{201, 153}, {0, 0}, {256, 232}}) {
        Image tile = whole.crop(at[0], at[1], 64, 48);
        Bitmap bitmap = tile.blankBitmap();
        assertEquals(1, nativeDoDecodeRegion(bitmap, decoder, at[0], at[1], 64, 48, MODE_RGBA, 1));
        tile.assertFills(bitmap);

        tile = scaled.crop(at[0], at[1], 64, 48);
        ByteBuffer out = tile.blankBuffer();
        assertEquals(
            1,
            nativeDoDecodeRegionToBuffer(out, decoder, at[0], at[1], 64, 48, MODE_RGB565, sample));
        tile.assertBegins(out);
      }
      assertEquals(1, nativeClean(decoder));
    }
  }

  @Test
  public void aCancelEndsOnlyTheNextTile() {
    for (byte[] jpeg : new byte[][] {PHOTO, PROGRESSIVE}) {
      int decoder = open(jpeg);
      Image tile = decode(jpeg, RGBA, WIDTH, HEIGHT).crop(8, 8, 64, 48);
      for (IntConsumer cancel :
          new IntConsumer[] {TovekBitmapFactory::RegionMapCancel, TovekBitmapFactory::DecodeCancel}) {
        cancel.accept(decoder);
        assertEquals(0, nativeDoDecodeRegion(tile.blankBitmap(), decoder, 8, 8, 64, 48, MODE_RGBA, 1));
        Bitmap bitmap = tile.blankBitmap();
        assertEquals(1, nativeDoDecodeRegion(bitmap, decoder, 8, 8, 64, 48, MODE_RGBA, 1));
        tile.assertFills(bitmap);
      }
      assertEquals(1, nativeClean(decoder));
    }
  }

  @Test
  public void aTileMayReachPastTheImageOrMissIt() {
    int decoder = open(PHOTO);
    int[] address = {0};
    for (int[] at : new int[][] {{30, 40}, {-8, -5}, {600, 531}, {WIDTH, 0}, {-64, -1000}}) {
      Image tile = FULL.crop(at[0], at[1], 64, 48);
      Bitmap bitmap = tile.blankBitmap();
      assertEquals(1, nativeDoDecodeRegionEx(bitmap, decoder, at[0], at[1], 64, 48, MODE_RGBA, 1));
      tile.assertFills(bitmap);
      assertEquals(
          1,
          nativeDoDecodeRegionExToNativeBuffer(
              address, decoder, at[0], at[1], 64, 48, MODE_RGBA, 1));
      assertHandedOut(tile.bytes(), address[0]);
      assertEquals(
          1, nativeDoDecodeRegionToNativeBuffer(address, decoder, at[0], at[1], 64, 48, 0, 1));
      assertHandedOut(tile.bytes(), address[0]);
    }

    // Black in the video range: 3 x 3 luma samples and twice 2 x 2 of chroma.
    byte[] black = new byte[17];
    Arrays.fill(black, (byte) 128);
    Arrays.fill(black, 0, 9, (byte) 16);
    assertEquals(1, nativeDoDecodeRegionToNativeBuffer(address, decoder, -9, 0, 3, 3, 1, 1));
    assertHandedOut(black, address[0]);
    nativeClean(decoder);
  }

  @Test
  public void callsFromSeveralThreadsTakeTurns() {
    int decoder = open(PHOTO);
    Image rgb565 = decode(PHOTO, RGB565, WIDTH, HEIGHT);
    IntStream.range(0, 64)
        .parallel()
        .forEach(
            i -> {
              Image tile = (i % 2 == MODE_RGBA ? FULL : rgb565).crop(i * 8, i * 7, 64, 48);
              Bitmap bitmap = tile.blankBitmap();
              assertEquals(
                  1, nativeDoDecodeRegion(bitmap, decoder, i * 8, i * 7, 64, 48, i % 2, 1));
              tile.assertFills(bitmap);
            });
    nativeClean(decoder);
  }

  @Test
  public void whatIsNotALargeEnoughJpegDoesNotOpen() {
    assertRefused(new byte[2], "file size is under JPEG_MAGIC_CODE_SIZE \n");
    assertRefused(TEXT, "Maigic Code is not jpeg \n");
    assertRefused(encodePattern(15, 16, false, null), "Image File is not JPEG\n");
    assertRefused(Arrays.copyOf(PHOTO, PHOTO.length / 4), "JPEG Scan fail\n");
    assertNull(nativeNewInstance(PATH, false, null));
    assertNull(nativeNewInstanceBuffer(PHOTO, 1, PHOTO.length - 1, false, new Options()));
    assertNull(nativeNewInstanceBuffer(PHOTO, 0, PHOTO.length + 1, false, new Options()));
    assertEquals("", Probe.takeErrors());
  }

  @Test
  public void badRequestsAreRefusedAndLeaveTheDecoderUsable() {
    int decoder = open(PHOTO);
    Image tile = FULL.crop(0, 0, 64, 48);
    Bitmap bitmap = tile.blankBitmap();
    int[] address = {0};
    // Each is {w, h, colour mode, sample}.
    int[][] requests = {{64, 48, 0, 0}, {0, 48, 0, 1}, {64, -1, 0, 1}, {1 << 30, 1 << 30, 0, 1}};
    for (int[] r : requests) {
      assertEquals(0, nativeDoDecodeRegion(bitmap, decoder, 0, 0, r[0], r[1], r[2], r[3]));
      assertEquals(
          0, nativeDoDecodeRegionExToNativeBuffer(address, decoder, 0, 0, r[0], r[1], r[2], r[3]));
    }
    assertEquals(0, nativeDoDecodeRegionEx(bitmap, decoder, 0, 0, 64, 49, MODE_RGBA, 1));
    assertEquals(0, nativeDoDecodeRegionEx(bitmap, decoder, 0, 0, 64, 48, MODE_RGB565, 1));
    assertEquals(0, nativeDoDecodeRegionEx(bitmap, decoder, 0, 0, 64, 48, 3, 1));
    assertEquals(0, nativeDoDecodeRegionToBuffer(tile.blankBuffer(), decoder, 0, 0, 65, 48, 0, 1));
    assertEquals(0, nativeDoDecodeRegionToNativeBuffer(new int[0], decoder, 0, 0, 64, 48, 0, 1));
    assertEquals(-1, nativeDoDecodeRegion(null, decoder, 0, 0, 64, 48, MODE_RGBA, 1));
    Bitmap.failNextLock();
    assertEquals(-1, nativeDoDecodeRegion(bitmap, decoder, 0, 0, 64, 48, MODE_RGBA, 1));

    // The decoder has one owner: the bitmap factory cannot destroy it.
    assertEquals(0, TovekBitmapFactory.DecodeJPEGFromFile(decoder, bitmap, 64, 48, 1));
    assertEquals(1, nativeDoDecodeRegion(bitmap, decoder, 0, 0, 64, 48, MODE_RGBA, 1));
    tile.assertFills(bitmap);

    assertEquals(1, nativeClean(decoder));
    assertEquals(-1, nativeDoDecodeRegion(bitmap, decoder, 0, 0, 64, 48, MODE_RGBA, 1));
    Probe.takeErrors();
    assertEquals(0, nativeClean(decoder));
    assertEquals("TkBitmapDecoder: Illegal handle\n", Probe.takeErrors());
  }
}
