#pragma once
// Whole-file reading and writing. A path whose last character is a lowercase
// 'z' is a packed file: 8 ignored bytes, the unpacked size as decimal ASCII in
// bytes 8..15, then a zlib stream. Returned buffers belong to the caller and
// are released with delete[]; they are not zero-terminated.
#include <cstdint>
#include <cstdio>

FILE* fileOpen(const char* path, int mode);  // 1 "rb", 2 "wb"; null on failure
int fileClose(FILE* file);
int32_t fileSize(FILE* file);
int32_t fileRead(FILE* file, void* buffer, int32_t count);
int32_t fileWrite(FILE* file, const void* buffer, int32_t count);

// Writes the whole file through a temporary beside it that is renamed over
// the target, so a failed write leaves the old file whole. Returns the bytes
// written, 0 on any failure.
int32_t fileSave(const char* path, const void* data, int32_t count);
// fileSave that tells success apart from an empty file: true once the whole
// content, empty or not, has reached the disk under the target's name.
bool fileReplace(const char* path, const void* data, int32_t count);

// The errno of the last fileReplace of this thread that failed; 0 after one
// that succeeded.
int fileLastError();
// What a failed write means to the player.
enum FileFault : int { FILE_FAULT_NONE = 0, FILE_FAULT_FULL, FILE_FAULT_READ_ONLY, FILE_FAULT_OTHER };
// ENOSPC, EDQUOT and EFBIG are a full disk; EROFS, EACCES and EPERM a folder
// that cannot be written; 0 none; anything else another fault.
FileFault fileFaultOf(int error);

// Whether something (a file, a folder) is at path.
bool fileExists(const char* path);
// Why fileReadAll gives no content for path, in a few words for the log
// ("missing", "a folder, not a file", "a loop of symbolic links", "empty",
// ...); null when the file reads.
const char* fileFault(const char* path);

// Removes the temporaries of fileReplace beside path ("name.~PID.N") whose
// process is gone: a kill between writing one and its rename leaves it
// behind. Returns how many were removed.
int fileRemoveOrphans(const char* path);

// Reads a whole file, unpacking packed ones. 0 and *out null on failure, for
// an empty file and for a packed file that does not inflate.
int32_t fileReadAll(const char* path, uint8_t** out);

// Unpacks a packed block into a new buffer of size + 256 bytes; returns the
// unpacked size, or 0 (and *out null) when the stream does not inflate.
int32_t fileUnpack(const uint8_t* block, int32_t blockSize, uint8_t** out);

// Builds a packed block from plain data (for tools and tests).
int32_t filePack(const uint8_t* data, int32_t size, uint8_t** out);
