// The tile codecs of the disk store: the plane predictor (which also
// measures a tile and picks its codec), the bytes and values packers, LZW,
// and the solid fill that turns a colour back into tile pixels.
// Platform-free.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "raster/core/imgkernel.h"

// Stored as a 16-bit id in each compressed block.
enum IMGCodec {
    IMG_CODEC_NONE = 0,  // the predictor has no rule for the type
    IMG_CODEC_RAW = 1,
    IMG_CODEC_LZW = 2,
    IMG_CODEC_SOLID = 4,
    IMG_CODEC_PACK = 5,
};

// Stored as a 16-bit id beside the codec.
enum IMGPredictor {
    IMG_PREDICT_NONE = 0,
    IMG_PREDICT_PLANE = 3,
};

// The costs above which a predicted tile is stored raw: the low one for
// 8-bit types, the high one for all.
extern uint32_t IMGCodecLowThreshold;   // 1,310,720
extern uint32_t IMGCodecHighThreshold;  // 167,772,160

// The LZW tables of one codec user (the disk store has one).
struct IMGLzwState {
    int32_t hash[8191];    // encoding: -1 empty, else prefix code | byte << 12
    uint16_t codes[8191];  // encoding: the code of each hash slot
    uint8_t stack[4096];   // decoding: a string, last byte first
    uint8_t suffix[4096];
    uint16_t prefix[4096];
    uint8_t output[4096];
};

// The room an encoder may write for length input bytes: the worst case of
// LZW (12 bits a byte and the clear and end codes) and of the packers (1.5
// times plus 2), and the 3 spare bytes of their 32-bit stores.
inline size_t IMGCodecBound(size_t length) { return length + length / 2 + 16; }

// Predicts the tile in place with IMG_PREDICT_PLANE and returns the codec
// its cost calls for; BITMAP1 and PALETTE are left as they are (predictor
// set to IMG_PREDICT_NONE, codec IMG_CODEC_PACK); a type without pixel step
// returns IMG_CODEC_NONE and leaves the tile. The bytes after the last full
// row are set to 0. scratch is not used (kept for callers).
int IMGPredictTile(uint8_t* tile, int32_t rowBytes, int type, int32_t blockSize, uint8_t* scratch,
                   int* predictor);
// Whether IMGPredictTile would answer IMG_CODEC_RAW for the tile, decided
// from its cost without predicting and reading no further than the cost
// needs to pass the threshold (the cost only grows). 1: the tile is left as
// predicting and undoing it would leave it (the bytes after the last full
// row set to 0), to be stored raw; 0: the tile is untouched.
int IMGTileStoresRaw(uint8_t* tile, int32_t rowBytes, int type, int32_t blockSize);
// Undoes IMGPredictTile for predictor IMG_PREDICT_PLANE; IMG_PREDICT_NONE
// changes nothing. Returns 1.
int IMGUnpredictTile(uint8_t* tile, int32_t rowBytes, int type, int32_t blockSize, uint8_t* scratch,
                     int predictor);
// Encodes length bytes with IMG_CODEC_LZW or IMG_CODEC_PACK into output
// (room: IMGCodecBound(length)); the encoded length, 0 for another codec.
int32_t IMGEncodeTile(IMGLzwState* state, uint8_t* output, const uint8_t* input, int32_t length, int codec,
                      int type);
// Decodes into blockSize bytes of output; non-zero on success.
int IMGDecodeTile(IMGLzwState* state, uint8_t* output, const uint8_t* input, int32_t inputLength,
                  int32_t blockSize, int type, int32_t rowBytes, int codec);

// Fills count bytes of tile memory (rows of rowBytes) with the colour, in
// the type's own terms; 0, or -1 for a type without rule.
int IMGFillTileSolid(int type, uint8_t* tile, int32_t rowBytes, int32_t count, const CLRColor* color);

// The number of bytes written; output needs IMGCodecBound(length).
int32_t IMGLzwEncode(IMGLzwState* state, uint8_t* output, const uint8_t* input, int32_t length);
// The bytes decoded, 0 on a bad stream. Writes at most outputSize bytes
// (the stream itself is trusted to fit, but a bad one must not overrun).
int32_t IMGLzwDecode(IMGLzwState* state, uint8_t* output, int32_t outputSize, const uint8_t* input,
                     int32_t inputLength);

// Narrow signed fields of the bytes read as signed (runs of up to 32) and
// of 16-bit values (groups of up to 16). The packers return the bytes
// written (output needs IMGCodecBound(count bytes)); the unpackers write
// count bytes (values) and return 1, or 0 when the input ends first.
int32_t IMGPackBytes(uint8_t* output, const uint8_t* input, int32_t count);
int IMGUnpackBytes(uint8_t* output, const uint8_t* input, int32_t count, int32_t inputLength);
int32_t IMGPackWords(uint8_t* output, const uint16_t* values, int32_t count);
int IMGUnpackWords(uint16_t* output, const uint8_t* input, int32_t count, int32_t inputLength);
