import static com.tovekware.vexa.TovekBitmapFactory.*;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;

import android.graphics.Bitmap;
import com.tovekware.vexa.TovekBitmapRegionDecoderNative;
import java.io.File;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.List;
import java.util.function.IntUnaryOperator;
import java.util.function.ToIntFunction;
import org.junit.Test;

/** Headers, decode handles and Exif. */
public class HandleTest extends Fixture {
  @Test
  public void theHeaderGivesTheSize() {
    List<ToIntFunction<Options>> queries =
        List.of(
            options -> GetImageInfoFromFile(PATH, options),
            options -> nativeGetImageInfoFromFile(PATH, options),
            options -> GetImageInfoFromBuffer(PHOTO, 0, PHOTO.length, options),
            options -> nativeGetImageInfoFromBuffer(PROGRESSIVE, 0, PROGRESSIVE.length, options));
    for (ToIntFunction<Options> query : queries) {
      Options options = new Options();
      assertEquals(1, query.applyAsInt(options));
      assertArrayEquals(new int[] {WIDTH, HEIGHT}, new int[] {options.mWidth, options.mHeight});
      assertEquals(0, query.applyAsInt(null));
    }

    int[] place = {-1, -1};
    assertEquals(0, GetJpegOffsetFromKRFFile(PATH, place));
    assertEquals(0, GetJpegOffsetFromKRFBuffer(TEXT, 0, TEXT.length, place));
    assertLogged("Buffered input isn't a jpeg file");
    assertArrayEquals(new int[] {-1, -1}, place);
  }

  @Test
  public void aHandleOwnsItsInput() {
    byte[] bytes = PHOTO.clone();
    Options fromArray = new Options();
    assertEquals(1, nativeCreateDecBufferInfo(bytes, 0, bytes.length, fromArray));
    Arrays.fill(bytes, (byte) 0);

    String path = save(PHOTO);
    Options fromFile = new Options();
    assertEquals(1, nativeCreateDecFileInfo(path, fromFile, 1));
    new File(path).delete();

    for (Options options : List.of(fromArray, fromFile)) {
      Bitmap bitmap = FULL.blankBitmap();
      assertEquals(
          1, nativeDecodeJPEG(options.mDecodeHandle, bitmap, options.mWidth, options.mHeight, 1));
      FULL.assertFills(bitmap);
    }
  }

  @Test
  public void aFailedCreationLeavesNoHandle() {
    Options options = new Options();
    options.mDecodeHandle = options.mWidth = 7;
    String path = save(TEXT);
    assertEquals(0, CreateDecodeInfoFromFile(path, options, 1));
    assertLogged("File : " + path + " isn't a jpeg file");
    assertEquals(0, options.mDecodeHandle);
    assertEquals(7, options.mWidth);
  }

  @Test
  public void everyDecodeGivesThePixelsOfTheCApi() {
    for (Image expected : List.of(FULL, QUARTER, decode(PHOTO, RGB565, 40, 35))) {
      int format = expected.pixelBytes() == 4 ? RGBA : RGB565;
      int w = expected.width();
      int h = expected.height();
      int sample = WIDTH / w;
      Bitmap bitmap = expected.blankBitmap();
      assertEquals(1, DecodeJPEGFromFile(newHandle(PHOTO, format), bitmap, w, h, sample));
      expected.assertFills(bitmap);

      bitmap = expected.blankBitmap();
      assertEquals(1, DecodeJPEGThumbnail(newHandle(PHOTO, format), bitmap, w, h, sample));
      expected.assertFills(bitmap);

      ByteBuffer out = expected.blankBuffer();
      assertEquals(1, DecodeJPEGThumbnailToBuffer(newHandle(PHOTO, format), out, w, h, sample));
      expected.assertBegins(out);

      int[] address = {0};
      assertEquals(
          1, DecodeJPEGThumbnailToNativeBuffer(newHandle(PHOTO, format), address, w, h, sample));
      assertHandedOut(expected.bytes(), address[0]);
    }

    Image part = QUARTER.crop(25, 5, 31, 17);
    Bitmap bitmap = part.blankBitmap();
    assertEquals(1, PartialDecodeJPEGFromFile(newHandle(), bitmap, 100, 20, 124, 68, 4));
    part.assertFills(bitmap);
    ByteBuffer out = part.blankBuffer();
    assertEquals(1, PartialDecodeJPEGToBuffer(newHandle(), out, 100, 20, 124, 68, 4));
    part.assertBegins(out);
  }

  @Test
  public void aRefusedDecodeStillDestroysTheHandle() {
    Bitmap fits = QUARTER.blankBitmap();
    Bitmap recycled = QUARTER.blankBitmap();
    recycled.recycle();
    Bitmap.Config rgba = Bitmap.Config.ARGB_8888;
    for (Bitmap unfit :
        List.of(
            recycled,
            Bitmap.createBitmap(160, 139, rgba),
            Bitmap.createBitmap(161, 140, rgba),
            Bitmap.createBitmap(160, 280, Bitmap.Config.RGB_565),
            Bitmap.createPadded(160, 140, rgba, 16))) {
      int handle = newHandle();
      assertEquals(0, DecodeJPEGFromFile(handle, unfit, 160, 140, 4));
      assertDestroyed(handle);
    }

    List<IntUnaryOperator> refused =
        List.of(
            handle -> DecodeJPEGFromFile(handle, fits, 160, 140, 0),
            handle -> DecodeJPEGThumbnail(handle, fits, -160, -140, 4),
            handle -> DecodeJPEGThumbnailToBuffer(handle, QUARTER.blankBuffer(), 160, 141, 4),
            handle -> DecodeJPEGThumbnailToNativeBuffer(handle, new int[1], 160, 140, 0),
            handle -> DecodeJPEGThumbnailToNativeBuffer(handle, new int[1], 1 << 15, 1 << 15, 1),
            handle -> PartialDecodeJPEGFromFile(handle, fits, 0, 0, 160, 140, 0),
            handle -> PartialDecodeJPEGFromFile(handle, fits, Integer.MAX_VALUE, 0, 160, 140, 1),
            handle -> PartialDecodeJPEGToBuffer(handle, QUARTER.blankBuffer(), 0, 0, 161, 140, 1));
    for (IntUnaryOperator decode : refused) {
      int handle = newHandle();
      assertEquals(0, decode.applyAsInt(handle));
      assertDestroyed(handle);
    }
  }

  @Test
  public void aMissingOutputKeepsTheHandle() {
    int handle = newHandle();
    assertEquals(0, DecodeJPEGFromFile(handle, null, 160, 140, 4));
    assertEquals(0, PartialDecodeJPEGToBuffer(handle, null, 0, 0, 8, 8, 1));
    assertEquals(0, DecodeJPEGThumbnailToNativeBuffer(handle, new int[0], 160, 140, 4));
    assertEquals(3, AbortJPEGFromFileIter(handle));
  }

  @Test
  public void exifComesFromAPathOrAHandleThatStaysUsable() {
    int handle = newHandle();
    Options options = new Options();
    assertEquals(1, GetExifData(PATH, handle, options));
    assertEquals(MODEL, Probe.cameraModel(options.mExifHandle));
    recycleNativeBuffer(options.mExifHandle);
    Bitmap bitmap = QUARTER.blankBitmap();
    assertEquals(1, DecodeJPEGFromFile(handle, bitmap, 160, 140, 4));
    QUARTER.assertFills(bitmap);

    assertEquals(1, nativeGetExifData(PATH, 0, options));
    assertEquals(MODEL, Probe.cameraModel(options.mExifHandle));
    recycleNativeBuffer(options.mExifHandle);

    assertEquals(0, GetExifData(save(PROGRESSIVE), 0, options));
    assertLogged("Exif Parsing Error");
  }

  @Test
  public void staleForgedAndWrongKindsOfHandleAreRefused() {
    int stale = newHandle();
    AbortJPEGFromFileIter(stale);
    int[] buffer = {0};
    assertEquals(1, DecodeJPEGThumbnailToNativeBuffer(newHandle(), buffer, 16, 14, 8));
    Bitmap bitmap = QUARTER.blankBitmap();
    for (int bad : new int[] {stale, 1, -1, 0x12345678, buffer[0]}) {
      assertEquals(0, DecodeJPEGFromFile(bad, bitmap, 160, 140, 4));
      assertEquals(0, GetExifData(PATH, bad, new Options()));
      assertEquals(0, PrepareJPEGFromFileIter(bad, 160, 140));
      assertEquals(0, TovekBitmapRegionDecoderNative.nativeClean(bad));
      DecodeCancel(bad);
      RegionMapCancel(bad);
    }
    assertNotNull(Probe.read(buffer[0], 1));
    assertEquals(1, DestroyMidpointInfo(buffer[0]));
    assertNull(Probe.read(buffer[0], 1));
    recycleNativeBuffer(buffer[0]);

    int live = newHandle();
    recycleNativeBuffer(live);
    assertEquals(3, AbortJPEGFromFileIter(live));
  }

  @Test
  public void cleaningADecodeHandleDestroysItOnce() {
    for (int handle : new int[] {newHandle(), newHandle(PROGRESSIVE, RGBA)}) {
      assertEquals(1, TovekBitmapRegionDecoderNative.nativeClean(handle));
      assertDestroyed(handle);
      assertEquals(0, TovekBitmapRegionDecoderNative.nativeClean(handle));
      assertEquals("TkBitmapDecoder: Illegal handle\n", Probe.takeErrors());
    }
  }
}
