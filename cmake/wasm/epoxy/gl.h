// The browser build's GL: WebGL2 is OpenGL ES 3.0, whose functions Emscripten declares here and links
// directly, so the renderer's sources need no loader (libepoxy's job on the desktop).
#pragma once
#include <GLES3/gl3.h>
