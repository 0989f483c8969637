// Fuzz target: a DSK or extended DSK file inserted into an Orvane drive as the disc menu does,
// every sector of both sides read as the controller reads them, one sector written, and the
// changed image built back into an extended DSK file.
#include <stdlib.h>

#include "disk_image.h"
#include "testhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestHostReset();
  TestHostPutFile("fuzz.dsk", data, size);
  if (DriveSlotInsert(0, 0, "fuzz.dsk") != 1) return 0;
  static uint8_t sector[0x10000];
  for (int track = 0; track < DISK_IMAGE_TRACKS; track++) {
    for (int side = 0; side < 2; side++) {
      const int count = DriveSectorCount(0, track, side);
      for (int i = 0; i < count; i++) {
        SectorId id;
        DriveSectorId(0, track, side, i, &id);
        DriveReadSector(0, track, side, i, sector, sizeof sector);
      }
    }
  }
  if (DriveSectorCount(0, 0, 0) > 0) DriveWriteSector(0, 0, 0, 0, sector, 512);
  uint32_t length = 0;
  free(BuildExtendedImage(GetDriveSlot(0)->image, &length));
  DriveSlotFree(0);
  return 0;
}
