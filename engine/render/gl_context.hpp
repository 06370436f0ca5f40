#pragma once
// What every GLES 3 context of ours asks of SDL, whether it backs a window or an offscreen picture.
#include <string>

namespace eng::gl {

// Starts SDL video (SDL counts its users, so a window and the offscreen surface can share it) and sets
// the attributes of an ES 3.0 context with double buffering and no depth (the renderer draws into its
// own targets). False, with the reason, when video cannot start.
bool startVideoForEs3(std::string& why);

// Compiles and links a GLES 3 program from vertex and fragment source on the current context: its id, or 0
// with the driver's reason (the shaders are freed either way).
unsigned buildProgram(const char* vertexSource, const char* fragmentSource, std::string& why);

}  // namespace eng::gl
