// SDL, SDL_image and libpng, opened at their first use rather than at
// program start: a run that never draws nor decodes a picture loads none of
// them (nor the dozens they pull in), so a short headless run starts as fast
// as without them. Every call of this folder goes through `SdlLibrary::Get()`,
// SDL_image's through `SdlLibrary::JpegLoader()`: it is opened only for the
// first JPEG picture, as the image codecs it links (JPEG, TIFF, WebP and
// theirs) cost a window's start-up time that a game of PNG pictures never
// uses.
//
// PNG files are written with zlib (PngEncoder.h), which libpng stands on.
//
// PNG pictures are decoded with libpng's own simplified reader rather than
// through SDL_image: that reader hands its errors and warnings back as text
// (SDL_image's PNG loader leaves libpng to print them on standard error, a
// line beside ours). libpng is a library SDL_image itself stands on.
#pragma once

#include "platform/base/Result.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <zlib.h>

#include <string>

namespace tsuzuri {

// The SDL functions the back ends use (the window's among them).
#define TSUZURI_SDL_FUNCTIONS(X)                                                                   \
    X(SDL_GetError)                                                                                \
    X(SDL_RWFromFP)                                                                                \
    X(SDL_RWclose)                                                                                 \
    X(SDL_CreateRGBSurfaceWithFormat)                                                              \
    X(SDL_ConvertSurfaceFormat)                                                                    \
    X(SDL_ConvertPixels)                                                                           \
    X(SDL_FreeSurface)                                                                             \
    X(SDL_MapRGBA)                                                                                 \
    X(SDL_CreateSoftwareRenderer)                                                                  \
    X(SDL_DestroyRenderer)                                                                         \
    X(SDL_CreateTexture)                                                                           \
    X(SDL_CreateTextureFromSurface)                                                                \
    X(SDL_DestroyTexture)                                                                          \
    X(SDL_UpdateTexture)                                                                           \
    X(SDL_LockTexture)                                                                             \
    X(SDL_UnlockTexture)                                                                           \
    X(SDL_SetTextureBlendMode)                                                                     \
    X(SDL_SetTextureColorMod)                                                                      \
    X(SDL_SetTextureAlphaMod)                                                                      \
    X(SDL_SetTextureScaleMode)                                                                     \
    X(SDL_RenderSetLogicalSize)                                                                    \
    X(SDL_SetRenderDrawBlendMode)                                                                  \
    X(SDL_SetRenderDrawColor)                                                                      \
    X(SDL_RenderClear)                                                                             \
    X(SDL_RenderFillRectF)                                                                         \
    X(SDL_RenderSetClipRect)                                                                       \
    X(SDL_RenderCopy)                                                                              \
    X(SDL_RenderCopyF)                                                                             \
    X(SDL_Init)                                                                                    \
    X(SDL_InitSubSystem)                                                                           \
    X(SDL_QuitSubSystem)                                                                           \
    X(SDL_CreateWindow)                                                                            \
    X(SDL_DestroyWindow)                                                                           \
    X(SDL_CreateRenderer)                                                                          \
    X(SDL_GetRendererInfo)                                                                         \
    X(SDL_GetRendererOutputSize)                                                                   \
    X(SDL_RenderPresent)                                                                           \
    X(SDL_RenderReadPixels)                                                                        \
    X(SDL_RenderGetViewport)                                                                       \
    X(SDL_RenderGetLogicalSize)                                                                    \
    X(SDL_PollEvent)                                                                               \
    X(SDL_PushEvent)                                                                               \
    X(SDL_PeepEvents)                                                                              \
    X(SDL_SetWindowFullscreen)                                                                     \
    X(SDL_GetWindowFlags)                                                                          \
    X(SDL_GetWindowSize)                                                                           \
    X(SDL_SetWindowMinimumSize)                                                                    \
    X(SDL_GetPerformanceCounter)                                                                   \
    X(SDL_GetPerformanceFrequency)                                                                 \
    X(SDL_Delay)                                                                                   \
    X(SDL_ShowMessageBox)                                                                          \
    X(SDL_GameControllerOpen)                                                                      \
    X(SDL_GameControllerClose)                                                                     \
    X(SDL_IsGameController)                                                                        \
    X(SDL_SetHint)                                                                                 \
    X(SDL_GetModState)                                                                             \
    X(SDL_GetCurrentVideoDriver)                                                                   \
    X(SDL_RenderFlush)                                                                             \
    X(SDL_GetWindowSurface)                                                                        \
    X(SDL_UpdateWindowSurface)                                                                     \
    X(SDL_UpdateWindowSurfaceRects)                                                                \
    X(SDL_GameControllerUpdate)                                                                    \
    X(SDL_GL_GetProcAddress)                                                                       \
    X(SDL_GetAudioDeviceStatus)                                                                    \
    X(SDL_PauseAudioDevice)

// The libpng functions: its simplified reader.
#define TSUZURI_PNG_FUNCTIONS(X)                                                                   \
    X(png_image_begin_read_from_stdio)                                                             \
    X(png_image_finish_read)                                                                       \
    X(png_image_free)

// The zlib functions: deflate and the CRC, for writing PNG files.
#define TSUZURI_ZLIB_FUNCTIONS(X)                                                                  \
    X(deflateInit2_)                                                                               \
    X(deflate)                                                                                     \
    X(deflateEnd)                                                                                  \
    X(crc32)

struct SdlLibrary {
#define TSUZURI_SDL_POINTER(name) decltype(&::name) name = nullptr;
    TSUZURI_SDL_FUNCTIONS(TSUZURI_SDL_POINTER)
    TSUZURI_PNG_FUNCTIONS(TSUZURI_SDL_POINTER)
    TSUZURI_ZLIB_FUNCTIONS(TSUZURI_SDL_POINTER)
#undef TSUZURI_SDL_POINTER

    // The libraries, opened on the first call, or why they cannot be (each
    // call says it again).
    static Result<const SdlLibrary*> Get();

    // SDL_image's JPEG loader, SDL_image opened on the first call (from any
    // thread), or why it cannot be (each call says it again).
    using LoadJpeg = decltype(&::IMG_LoadJPG_RW);
    static Result<LoadJpeg> JpegLoader();
};

} // namespace tsuzuri
