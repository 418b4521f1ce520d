import static com.tovekware.vexa.TovekBitmapFactory.*;
import static com.tovekware.vexa.TovekBitmapRegionDecoderNative.*;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;
import java.util.Arrays;
import org.junit.Test;

/** Decoding in bands, with margins, tiles and resume points. */
public class BandTest extends Fixture {
  private static final int DONE = 1;
  private static final int AGAIN = 4;
  private static final int CANCELLED = 6;

  private static final int FULL_HEIGHT = 0;
  private static final int BANDS = 1;
  private static final int BANDS_WITH_MAP = 3;

  private static final int ROWS = 100; // leaves a last band of 60
  private static final int BLOB_BYTES = 4 + 4 * 68;

  private static int prepared(int handle) {
    int status;
    do {
      status = PrepareJPEGFromFileIter(handle, WIDTH, HEIGHT);
    } while (status == AGAIN);
    assertEquals(DONE, status);
    return handle;
  }

  private static int statusOfBandAt(int top) {
    return top + ROWS < HEIGHT ? AGAIN : DONE;
  }

  private static Image bandAt(int top, int left, int width) {
    return FULL.crop(left, top - 1, width, Math.min(ROWS, HEIGHT - top) + 2, true);
  }

  private static Bitmap bitmapOfRows(int rows) {
    return Bitmap.createBitmap(WIDTH, rows, Bitmap.Config.ARGB_8888);
  }

  private static ByteBuffer bufferOfRows(int rows) {
    return ByteBuffer.allocateDirect(WIDTH * rows * 4);
  }

  private static byte[] resumePoints(int count) {
    byte[] blob = new byte[BLOB_BYTES];
    Bitmap preview = QUARTER.blankBitmap();
    assertEquals(1, DecodeJPEGGetMidpoint(newHandle(), preview, blob, count, 160, 140, 4));
    QUARTER.assertFills(preview);
    return blob;
  }

  @Test
  public void plainBandsJoinToThePicture() {
    for (byte[] jpeg : new byte[][] {PHOTO, PROGRESSIVE}) {
      Image whole = decode(jpeg, RGBA, WIDTH, HEIGHT);
      int banded = prepared(newHandle(jpeg, RGBA));
      int fullHeight = prepared(newHandle(jpeg, RGBA));
      ByteBuffer picture = whole.blankBuffer();
      for (int top = 0; top < HEIGHT; top += ROWS) {
        Image band = whole.crop(0, top, WIDTH, Math.min(ROWS, HEIGHT - top));
        Bitmap bitmap = band.blankBitmap();
        assertEquals(
            statusOfBandAt(top),
            DecodeJPEGFromFileIter(banded, bitmap, WIDTH, HEIGHT, BANDS, ROWS));
        band.assertFills(bitmap);

        // The picture may move between calls.
        picture = whole.blankBuffer().put(0, picture, 0, picture.capacity());
        assertEquals(
            statusOfBandAt(top),
            DecodeJPEGFromFileIterToBuffer(
                fullHeight, picture, HEIGHT, WIDTH, HEIGHT, FULL_HEIGHT, ROWS));
      }
      whole.assertBegins(picture);
    }
  }

  @Test
  public void marginBandsHoldTheirNeighbouringRows() {
    int toBitmap = prepared(newHandle());
    int toBuffer = prepared(newHandle());
    Bitmap bitmap = bitmapOfRows(ROWS + 2);
    ByteBuffer buffer = bufferOfRows(ROWS + 2);
    for (int top = 0; top < HEIGHT; top += ROWS) {
      int status = statusOfBandAt(top);
      assertEquals(status, DecodeJPEGFromFileIter4KVR(toBitmap, bitmap, WIDTH, HEIGHT, BANDS));
      bandAt(top, 0, WIDTH).assertBegins(bitmap.pixels());

      // Reading the Exif does not disturb the decode.
      Options options = new Options();
      assertEquals(1, GetExifData(PATH, toBuffer, options));
      recycleNativeBuffer(options.mExifHandle);
      assertEquals(
          status,
          DecodeJPEGFromFileIter4KVRToBuffer(toBuffer, buffer, 0, WIDTH, HEIGHT, BANDS, ROWS));
      bandAt(top, 0, WIDTH).assertBegins(buffer);
    }
  }

  @Test
  public void tilesShareAColumnWithEachNeighbour() {
    int[][] columns = {{0, 251}, {249, 252}, {499, 141}}; // the first, and how many
    int handle = prepared(newHandle());
    int[] tiles = new int[3];
    for (int top = 0; top < HEIGHT; top += ROWS) {
      assertEquals(
          statusOfBandAt(top),
          DecodeJPEGFromFileIter4KVRToNativeBufferArray(
              handle, BANDS, WIDTH, HEIGHT, tiles, 250, ROWS, 0));
      for (int i = 0; i < tiles.length; i++) {
        assertHandedOut(bandAt(top, columns[i][0], columns[i][1]).bytes(), tiles[i]);
      }
    }
  }

  @Test
  public void segmentsStartAtTheResumePointsOfAnEarlierDecode() {
    byte[] stored = ByteBuffer.allocate(BLOB_BYTES + 3).put(3, resumePoints(3)).array();
    assertEquals(3, GetMidPointCount(stored, 3));
    assertEquals(1, GetMidpoint(stored));

    int handle = newHandle();
    assertEquals(DONE, PrepareJPEGFromFileIterMidpoint(handle, stored, 3, WIDTH, HEIGHT));
    ByteBuffer buffer = bufferOfRows(ROWS + 2);
    int below = HEIGHT - ROWS;
    for (int point = 3; point >= 1; point--) {
      int top = GetJPEGMidPoint(handle, 1, point);
      assertTrue(0 < top && top < below);
      below = top;
      assertEquals(
          AGAIN,
          DecodeJPEGFromFileIter4KVRToBufferMidpoint(
              handle, buffer, point + 1, 0, WIDTH, HEIGHT, BANDS, ROWS));
      bandAt(top, 0, WIDTH).assertBegins(buffer);
    }
    int[] tile = {0};
    assertEquals(
        AGAIN,
        DecodeJPEGFromFileIter4KVRToNativeBufferArray(
            handle, BANDS, WIDTH, HEIGHT, tile, WIDTH, ROWS, 2));
    assertHandedOut(bandAt(below + ROWS, 0, WIDTH).bytes(), tile[0]);
    assertEquals(0, GetJPEGMidPoint(handle, 0, 1));
    assertEquals(AGAIN, AbortJPEGFromFileIter(handle));
  }

  @Test
  public void aBlobThatDoesNotFitIsRefused() {
    byte[] good = resumePoints(4);
    byte[] five = Arrays.copyOf(good, BLOB_BYTES + 68);
    five[0] = 5;
    byte[] noise = good.clone();
    Arrays.fill(noise, 4, BLOB_BYTES, (byte) 0x7F);
    for (byte[] blob : new byte[][] {Arrays.copyOf(good, BLOB_BYTES - 1), five, noise}) {
      assertEquals(0, PrepareJPEGFromFileIterMidpoint(newHandle(), blob, 0, WIDTH, HEIGHT));
    }
    for (int offset : new int[] {-1, BLOB_BYTES - 3, Integer.MAX_VALUE}) {
      assertEquals(0, PrepareJPEGFromFileIterMidpoint(newHandle(), good, offset, WIDTH, HEIGHT));
      assertEquals(0, GetMidPointCount(noise, offset));
    }
    for (int count : new int[] {-1, 2, 5}) {
      byte[] roomForOne = new byte[4 + 68];
      Bitmap preview = QUARTER.blankBitmap();
      assertEquals(0, DecodeJPEGGetMidpoint(newHandle(), preview, roomForOne, count, 160, 140, 4));
    }
  }

  @Test
  public void aRegionDecoderTakesOverTheMapOfABandDecode() {
    int unprepared = newHandle();
    assertNull(nativeNewInstanceWithOpt(null, unprepared));
    AbortJPEGFromFileIter(unprepared);

    Image tile = FULL.crop(301, 411, 64, 48);
    for (boolean beforeTheBands : new boolean[] {false, true}) {
      int handle = prepared(newHandle());
      if (beforeTheBands) assertEquals(handle, nativeNewInstanceWithOpt(null, handle).mHandle);
      Bitmap band = bitmapOfRows(ROWS + 2);
      for (int top = 0; top < HEIGHT; top += ROWS) {
        assertEquals(
            statusOfBandAt(top),
            DecodeJPEGFromFileIter4KVR(handle, band, WIDTH, HEIGHT, BANDS_WITH_MAP));
        // Whether or not there is a map yet, asking for a tile does not disturb the bands.
        nativeDoDecodeRegion(QUARTER.blankBitmap(), handle, 0, 0, 160, 140, 0, 4);
        bandAt(top, 0, WIDTH).assertBegins(band.pixels());
      }
      if (!beforeTheBands) assertEquals(handle, nativeNewInstanceWithOpt(null, handle).mHandle);

      assertNull(nativeNewInstanceWithOpt(null, handle));
      assertEquals(0, AbortJPEGFromFileIter(handle));
      Bitmap.failNextLock();
      assertEquals(0, DecodeJPEGFromFileIter4KVR(handle, band, WIDTH, HEIGHT, BANDS_WITH_MAP));
      Bitmap bitmap = tile.blankBitmap();
      assertEquals(1, nativeDoDecodeRegion(bitmap, handle, 301, 411, 64, 48, 0, 1));
      tile.assertFills(bitmap);
      assertEquals(1, nativeClean(handle));
    }
  }

  @Test
  public void aTileForABufferBuildsTheMapThatTheBandsHaveNot() {
    for (byte[] jpeg : new byte[][] {PHOTO, PROGRESSIVE}) {
      Image whole = decode(jpeg, RGBA, WIDTH, HEIGHT);
      Image tile = whole.crop(301, 411, 64, 48);
      Options options = new Options();
      assertEquals(1, CreateDecodeInfoFromFile(save(jpeg), options, 0));
      int handle = nativeNewInstanceWithOpt(null, prepared(options.mDecodeHandle)).mHandle;
      Bitmap band = bitmapOfRows(ROWS);
      for (int top = 0; top < HEIGHT; top += ROWS) {
        assertEquals(
            statusOfBandAt(top),
            DecodeJPEGFromFileIter(handle, band, WIDTH, HEIGHT, BANDS_WITH_MAP, ROWS));
        whole.crop(0, top, WIDTH, Math.min(ROWS, HEIGHT - top)).assertBegins(band.pixels());
        ByteBuffer out = tile.blankBuffer();
        assertEquals(1, nativeDoDecodeRegionToBuffer(out, handle, 301, 411, 64, 48, 0, 1));
        tile.assertBegins(out);
      }
      assertEquals(1, nativeClean(handle));
    }
  }

  @Test
  public void whatIsRefusedBeforeDecodingKeepsTheHandle() {
    int handle = prepared(newHandle());
    assertEquals(0, DecodeJPEGFromFileIter(handle, bitmapOfRows(32), WIDTH, HEIGHT, BANDS, ROWS));
    assertLogged("DecodeJPEGFromFileIter Iteration Buffer Height is error #2 : 100 32");
    ByteBuffer buffer = bufferOfRows(ROWS + 1);
    assertEquals(0, DecodeJPEGFromFileIterToBuffer(handle, buffer, 9, WIDTH, HEIGHT, BANDS, 600));
    assertLogged("DecodeJPEGFromFileIterToBuffer Iteration Buffer Height is error #1 : 560 9");
    assertEquals(0, DecodeJPEGFromFileIter4KVR(handle, bitmapOfRows(34), WIDTH, HEIGHT, 2));
    assertLogged("DecodeJPEGFromFileIter4KVR use FullBuffer is not supported is error #3 : 560 32");

    assertEquals(
        0,
        DecodeJPEGFromFileIterToBuffer(handle, buffer, HEIGHT, WIDTH, HEIGHT, FULL_HEIGHT, ROWS));
    assertEquals(
        0, DecodeJPEGFromFileIter4KVRToBuffer(handle, buffer, 0, WIDTH, HEIGHT, BANDS, ROWS));
    assertEquals(0, DecodeJPEGFromFileIter4KVR(handle, bitmapOfRows(2), WIDTH, HEIGHT, BANDS));

    int max = Integer.MAX_VALUE;
    int[][] tilings = { // tiles, their width, rows
      {1, 637, 8}, {2, 319, 8}, {1, max, 8}, {1, WIDTH, max}, {0, WIDTH, 8}
    };
    for (int[] t : tilings) {
      int[] tiles = new int[t[0]];
      assertEquals(
          0,
          DecodeJPEGFromFileIter4KVRToNativeBufferArray(
              handle, BANDS, WIDTH, HEIGHT, tiles, t[1], t[2], 0));
      assertArrayEquals(new int[t[0]], tiles);
    }

    assertEquals(
        AGAIN, DecodeJPEGFromFileIterToBuffer(handle, buffer, ROWS, WIDTH, HEIGHT, BANDS, ROWS));
    FULL.crop(0, 0, WIDTH, ROWS).assertBegins(buffer);
    assertEquals(AGAIN, AbortJPEGFromFileIter(handle));
  }

  @Test
  public void aSizeBelowThePreparedOneWritesNothingBeyondIt() {
    for (int[] size : new int[][] {{WIDTH, 8}, {8, HEIGHT}}) {
      for (int mode : new int[] {FULL_HEIGHT, BANDS}) {
        int handle = prepared(newHandle());
        int bytes = size[0] * size[1] * 4;
        ByteBuffer memory = FULL.blankBuffer();
        DecodeJPEGFromFileIterToBuffer(
            handle, memory.slice(0, bytes), size[1], size[0], size[1], mode, ROWS);
        AbortJPEGFromFileIter(handle);
        assertEquals(FULL.blankBuffer().position(bytes), memory.position(bytes));
      }
    }
  }

  @Test
  public void aCancelOrAFailureEndsTheDecodeAndDestroysTheHandle() throws InterruptedException {
    int handle = prepared(newHandle());
    Bitmap band = bitmapOfRows(ROWS);
    assertEquals(AGAIN, DecodeJPEGFromFileIter(handle, band, WIDTH, HEIGHT, BANDS, ROWS));
    Thread canceller = new Thread(() -> DecodeCancel(handle));
    canceller.start();
    canceller.join();
    assertEquals(CANCELLED, DecodeJPEGFromFileIter(handle, band, WIDTH, HEIGHT, BANDS, ROWS));

    assertEquals(0, PrepareJPEGFromFileIterMidpoint(newHandle(), null, 0, 0, HEIGHT));
    assertEquals(0, DecodeJPEGFromFileIter(newHandle(), band, WIDTH, HEIGHT, BANDS, ROWS));
    assertEquals(0, DecodeJPEGFromFileIter(prepared(newHandle()), band, WIDTH, HEIGHT, BANDS, 15));
    for (int tooWide : new int[] {WIDTH / 2, Integer.MAX_VALUE}) {
      assertEquals(
          0,
          DecodeJPEGFromFileIter4KVRToNativeBufferArray(
              prepared(newHandle()), BANDS, WIDTH, HEIGHT, new int[3], tooWide, ROWS, 0));
    }
    Bitmap.failNextLock();
    assertEquals(0, DecodeJPEGFromFileIter4KVR(prepared(newHandle()), band, WIDTH, HEIGHT, BANDS));
  }
}
