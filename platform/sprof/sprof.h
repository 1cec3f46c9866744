/* The colour-profile engine "Sprof32.dll": its 27 exports, their calling
 * convention and records. Every entry returns 0 on success or one of the
 * SP_ERR_ codes. The colour library binds the names at run time with
 * GetProcAddress (the .def file, written from the list of entries below,
 * exports them undecorated); this header gives the pointer types it casts
 * to.
 *
 * Fourteen entries work (initialisation and threads, profiles, headers and
 * tags, links, chains, precomputed transforms, evaluation); the others
 * (saving and editing profiles, information texts, display transforms)
 * return SP_ERR_UNSUPPORTED. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#define SPAPI __stdcall
#else
#define SPAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t SpStatus;
enum {
    SP_OK = 0,
    SP_ERR_ARGUMENT = 501,    /* a null or unknown argument */
    SP_ERR_MEMORY = 502,      /* out of memory */
    SP_ERR_FILE = 503,        /* the file cannot be read */
    SP_ERR_PROFILE = 504,     /* not a profile (or a precomputed transform) the engine can use */
    SP_ERR_NO_TAG = 505,      /* the profile has no such tag */
    SP_ERR_NO_LINK = 506,     /* the profile has no link of that kind */
    SP_ERR_SPACES = 507,      /* transforms joined whose colour spaces differ */
    SP_ERR_BUFFER = 508,      /* a buffer description that does not fit the transform */
    SP_ERR_ENGINE = 509,      /* not an engine handle */
    SP_ERR_UNSUPPORTED = 511, /* an entry this engine does not carry out */
};

typedef struct SpEngineRecord* SpEngine;
typedef struct SpProfileRecord* SpProfile;
typedef struct SpXformRecord* SpXform;

/* SpInitializeEx's fourth argument: {8, the caller's resource module}. */
typedef struct {
    uint32_t kind;
    void* module;
} SpInitPair;

/* The kinds of SpXformGet. An abstract profile gives its input and output
 * links (the same effect, from its B2A0 when it has one); a device link
 * only its input link, the link itself from its data space to its output
 * space. */
enum { SP_LINK_INPUT = 1, SP_LINK_OUTPUT = 2, SP_LINK_GAMUT = 3, SP_LINK_SIMULATION = 4 };
/* Render modes are the rendering intents: 0 perceptual, 1 relative
 * colorimetric, 2 saturation, 3 absolute colorimetric. */

/* The header of a profile as SpProfileGetHeader gives it: 120 bytes,
 * 32-bit fields in the machine's order, signatures as numbers ('mntr' is
 * 0x6D6E7472). The profile catalogue stores it as it is. */
typedef struct {
    uint32_t size;          /*   0 bytes of the profile */
    uint32_t cmm;           /*   4 preferred engine */
    uint32_t deviceClass;   /*   8 'scnr', 'mntr', 'prtr', 'spac', 'abst', 'link' */
    uint32_t colourSpace;   /*  12 data colour space */
    uint32_t pcs;           /*  16 'Lab ' or 'XYZ '; a device link's output space */
    uint32_t version;       /*  20 as stored: major, minor and fix, 0 */
    uint16_t date[6];       /*  24 year, month, day, hours, minutes, seconds */
    uint32_t platform;      /*  36 */
    uint32_t manufacturer;  /*  40 device manufacturer */
    uint32_t model;         /*  44 device model */
    uint32_t flags;         /*  48 */
    uint32_t attributes[2]; /* 52 high word first, as stored */
    uint32_t intent;        /*  60 */
    int32_t illuminant[3];  /*  64 X, Y, Z in 1/65536 */
    uint32_t creator;       /*  76 */
    uint8_t id[16];         /*  80 */
    uint32_t reserved[6];   /*  96 zero */
} SpHeader;

/* A tag as SpTagGetById gives it. For the text tags ('desc', 'dmnd',
 * 'dmdd' and others of the description, multi-localised or text types) the
 * third word points at the zero-ended text (one byte a character; others
 * than Latin-1 as '?'), for other tags it is null; data and size are the
 * tag's bytes as stored, valid until the profile is freed. The text lives
 * until SpTagFree. */
typedef struct {
    uint32_t signature;
    uint32_t type;
    char* text;
    uint32_t size;
    const uint8_t* data;
} SpTag;

/* A buffer of SpEvaluate: sample type (1 = 8 bits, 5 = 16-bit little-endian
 * words), width in pixels, rows, bytes from one pixel to the next and from
 * one row to the next (either may be negative), the channel count (at most
 * 10) and a pointer to the first sample of each channel. Input and output
 * must have the same width and rows; they may share memory. */
typedef struct {
    uint32_t sampleType;
    uint32_t width;
    uint32_t rows;
    int32_t pixelStride;
    int32_t rowStride;
    uint32_t channels;
    uint8_t* channel[10];
} SpBuffer;
enum { SP_SAMPLE_8 = 1, SP_SAMPLE_16 = 5 };

#ifdef __cplusplus
static_assert(sizeof(SpHeader) == 120, "the catalogue stores 120 bytes");
static_assert(offsetof(SpHeader, deviceClass) == 8 && offsetof(SpHeader, colourSpace) == 12 &&
                  offsetof(SpHeader, manufacturer) == 40 && offsetof(SpHeader, model) == 44,
              "the catalogue reads these four fields by offset");
#endif

/* The engine's entries, one row each: the name, 1 when the colour library
 * calls it (the fourteen that work; the other thirteen return
 * SP_ERR_UNSUPPORTED), and the parameters. Every entry returns SpStatus and
 * is SPAPI. This list is the one spelling of the entries: the prototypes
 * below, the binding's table and loader (colour/clrengine.h), the DLL tests'
 * names and the .def files of the engine and of the tests' failing engines
 * (written from these rows by platform/sprof/sprofdef.cmake, which reads one
 * row a line) all come from it; the rows are in the order of the binding's
 * table.
 *
 * SpCombineXforms joins count transforms in order; *failed is the index of
 * the first one that could not be joined to what came before (0 when all
 * joined). */
/* clang-format off */
#define SP_ENTRIES(X) \
    X(SpTerminate, 1, (SpEngine* engine)) \
    X(SpEvaluate, 1, (SpXform xform, const SpBuffer* input, const SpBuffer* output, uint32_t reserved1, uint32_t reserved2)) \
    X(SpXformGet, 1, (SpProfile profile, uint32_t renderMode, uint32_t linkKind, SpXform* xform)) \
    X(SpProfileLoadProfile, 1, (SpEngine engine, const char* path, uint32_t flags, SpProfile* profile)) \
    X(SpCombineXforms, 1, (uint32_t count, const SpXform* xforms, SpXform* result, uint32_t* failed, uint32_t reserved1, uint32_t reserved2)) \
    X(SpXformCreateFromData, 1, (uint32_t size, const void* data, SpXform* xform)) \
    X(SpInitialize, 0, (SpEngine* engine, uint32_t reserved1, uint32_t reserved2)) \
    X(SpInitializeEx, 1, (SpEngine* engine, uint32_t reserved1, uint32_t reserved2, const SpInitPair* init)) \
    X(SpProfileFree, 1, (SpProfile* profile)) \
    X(SpInitThread, 1, (SpEngine engine, uint32_t reserved1, uint32_t reserved2)) \
    X(SpTermThread, 1, (SpEngine engine)) \
    X(SpTagFree, 1, (SpTag** tag)) \
    X(SpTagGetById, 1, (SpProfile profile, uint32_t signature, SpTag** tag)) \
    X(SpProfileGetHeader, 1, (SpProfile profile, SpHeader* header)) \
    X(SpProfileSaveProfile, 0, (SpProfile profile, const char* path)) \
    X(SpGetErrorText, 0, (SpStatus status, char* buffer, uint32_t size)) \
    X(SpXformFree, 1, (SpXform* xform)) \
    X(SpGetInfo, 0, (SpEngine engine, uint32_t what, void* info)) \
    X(SpProfileSetHeader, 0, (SpProfile profile, const SpHeader* header)) \
    X(SpTagSet, 0, (SpProfile profile, const SpTag* tag)) \
    X(SpProfileSaveToDiskEx, 0, (SpProfile profile, const char* path, uint32_t flags)) \
    X(SpProfileCreate, 0, (SpEngine engine, SpProfile* profile)) \
    X(SpXformSetData, 0, (SpXform xform, uint32_t size, const void* data)) \
    X(SpXformGenerateDisplay, 0, (SpProfile profile, uint32_t renderMode, SpXform* xform)) \
    X(SpProfileSaveToDisk, 0, (SpProfile profile, const char* path)) \
    X(SpXformSet, 0, (SpXform xform, uint32_t what, const void* value)) \
    X(SpXformGetDesc, 0, (SpXform xform, char* buffer, uint32_t size))
/* clang-format on */

#define SP_DECLARE_ENTRY(name, called, params) SpStatus SPAPI name params;
SP_ENTRIES(SP_DECLARE_ENTRY)
#undef SP_DECLARE_ENTRY

#ifdef __cplusplus
}
#endif
