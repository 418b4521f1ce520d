import static com.tovekware.vexa.TovekBitmapFactory.*;
import static com.tovekware.vexa.TovekBitmapRegionDecoderNative.*;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.Test;

/** What a new user does with one photo, from opening it to saving a copy, in that order. */
public class WalkThroughTest extends Fixture {
  private static final int DONE = 1;
  private static final int AGAIN = 4;
  private static final int BANDS = 1;
  private static final int ROWS = 100;
  private static final int ROW_BYTES = WIDTH * 4;

  @Test(timeout = 120_000)
  public void oneUsersDayWithAPhoto() throws InterruptedException {
    Options opened = openWithExif();
    previewFrom(opened.mDecodeHandle);
    panTiles();
    Image picture = joinBandsFromAResumePoint();
    cancelALongDecode();
    saveWithTheExif(picture, opened);
  }

  /** The size comes with the handle, and reading the Exif leaves the handle usable. */
  private static Options openWithExif() {
    Options options = new Options();
    assertEquals(1, CreateDecodeInfoFromFile(PATH, options, 1));
    assertArrayEquals(new int[] {WIDTH, HEIGHT}, new int[] {options.mWidth, options.mHeight});
    assertEquals(1, GetExifData(PATH, options.mDecodeHandle, options));
    assertEquals(MODEL, Probe.cameraModel(options.mExifHandle));
    return options;
  }

  private static void previewFrom(int handle) {
    Bitmap preview = QUARTER.blankBitmap();
    assertEquals(1, DecodeJPEGFromFile(handle, preview, WIDTH / 4, HEIGHT / 4, 4));
    QUARTER.assertFills(preview);
    assertDestroyed(handle);
  }

  /** Down the diagonal; the last tile reaches past the right and bottom edges. */
  private static void panTiles() {
    int decoder = nativeNewInstance(PATH, false, new Options()).mHandle;
    assertEquals(WIDTH, nativeGetWidth(decoder));
    assertEquals(HEIGHT, nativeGetHeight(decoder));
    for (int x = 0, y = 0; x < WIDTH; x += 200, y += 150) {
      Image tile = FULL.crop(x, y, 200, 150);
      Bitmap bitmap = tile.blankBitmap();
      assertEquals(1, nativeDoDecodeRegion(bitmap, decoder, x, y, 200, 150, 0, 1));
      tile.assertFills(bitmap);
    }
    assertEquals(1, nativeClean(decoder));
  }

  /**
   * Stores the resume point of a whole decode, then decodes the rows above it as segment 1 and the
   * rest as segment 2 of a new handle, and joins the bands without their margins.
   */
  private static Image joinBandsFromAResumePoint() {
    byte[] blob = new byte[4 + 68];
    Bitmap whole = FULL.blankBitmap();
    assertEquals(1, DecodeJPEGGetMidpoint(newHandle(), whole, blob, 1, WIDTH, HEIGHT, 1));
    FULL.assertFills(whole);
    assertEquals(1, GetMidPointCount(blob, 0));

    int handle = newHandle();
    assertEquals(DONE, PrepareJPEGFromFileIterMidpoint(handle, blob, 0, WIDTH, HEIGHT));
    int middle = GetJPEGMidPoint(handle, 1, 1);
    assertTrue(0 < middle && middle < HEIGHT);
    Image joined = new Image(WIDTH, HEIGHT, 4);
    for (int top = 0; top < middle; top += ROWS) {
      assertEquals(AGAIN, decodeBand(handle, 1, joined, top, Math.min(ROWS, middle - top)));
    }
    for (int top = middle; top < HEIGHT; top += ROWS) {
      int rows = Math.min(ROWS, HEIGHT - top);
      assertEquals(top + rows < HEIGHT ? AGAIN : DONE, decodeBand(handle, 2, joined, top, rows));
    }
    assertDestroyed(handle);
    assertArrayEquals(FULL.bytes(), joined.bytes());
    return joined;
  }

  /** Decodes the segment's next band, and copies its first rows, below the margin, to the image. */
  private static int decodeBand(int handle, int segment, Image image, int top, int rows) {
    ByteBuffer band = ByteBuffer.allocateDirect((ROWS + 2) * ROW_BYTES);
    int status =
        DecodeJPEGFromFileIter4KVRToBufferMidpoint(
            handle, band, segment, 0, WIDTH, HEIGHT, BANDS, ROWS);
    band.get(ROW_BYTES, image.bytes(), top * ROW_BYTES, rows * ROW_BYTES);
    return status;
  }

  /** A second thread cancels for as long as the decode runs, which then ends either way. */
  private static void cancelALongDecode() throws InterruptedException {
    int handle = newHandle();
    AtomicBoolean decoding = new AtomicBoolean(true);
    Thread canceller =
        new Thread(
            () -> {
              while (decoding.get()) DecodeCancel(handle);
            });
    canceller.start();
    Bitmap bitmap = FULL.blankBitmap();
    long start = System.nanoTime();
    int status = DecodeJPEGFromFile(handle, bitmap, WIDTH, HEIGHT, 1);
    long millis = (System.nanoTime() - start) / 1_000_000;
    decoding.set(false);
    canceller.join();
    assertTrue(millis + " ms", millis < 10_000);
    if (status == 1) {
      FULL.assertFills(bitmap);
    } else {
      assertEquals(0, status);
    }
    assertDestroyed(handle);
  }

  /** The copy keeps the camera's model, and decodes as the C API's own encode of the picture. */
  private static void saveWithTheExif(Image picture, Options withExif) {
    String path = save(new byte[0]);
    assertEquals(1, nativeEncodeFileFromByte(picture.bytes(), path, WIDTH, HEIGHT, 90, withExif));
    recycleNativeBuffer(withExif.mExifHandle);

    Options saved = new Options();
    assertEquals(1, GetExifData(path, 0, saved));
    assertEquals(MODEL, Probe.cameraModel(saved.mExifHandle));
    recycleNativeBuffer(saved.mExifHandle);

    Bitmap copy = nativeDecodeFile(path, new Options());
    decode(Probe.encode(picture.bytes(), RGBA, WIDTH, HEIGHT, 90, false, null), RGBA, WIDTH, HEIGHT)
        .assertFills(copy);
    double ratio = CompareJPEG(FULL.toBitmap(), copy, "copy", FULL.bytes().length, 90, 0, 0, 0, 0);
    assertTrue(ratio + " dB", ratio > 40);
  }
}
