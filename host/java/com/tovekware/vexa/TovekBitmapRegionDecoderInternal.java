package com.tovekware.vexa;

/** An open region decoder. The natives create it without running a constructor. */
public final class TovekBitmapRegionDecoderInternal {
  /** The handle for the methods of {@link TovekBitmapRegionDecoderNative}. */
  public int mHandle;

  private TovekBitmapRegionDecoderInternal() {}
}
