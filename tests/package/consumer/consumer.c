/* A user's program: it must see the library's error word, and keep its own GCD to itself. */
#include <stdio.h>
#include <xjpeg/xjpeg.h>

int32_t GCD(int32_t a, int32_t b) { return a + b; }

int main(void) {
  if (TOVEKDORV_Open_IO(XJPEG_IO_PATH, "/no/such/file.jpg", 0) ||
      gTOVEKDORV_Error != XJPEG_ERROR_CANNOT_OPEN) {
    puts("the library's error word does not reach the program");
    return 1;
  }
  if (LCM(4, 6) != 12) {
    puts("the library calls the program's GCD");
    return 1;
  }
  return 0;
}
