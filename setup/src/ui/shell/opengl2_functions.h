// The OpenGL 1.1 functions that the toolkit's fixed-function (OpenGL 2)
// renderer calls. opengl32.dll is not a KnownDLL, so the executable does not
// import it: the functions are defined in opengl2_functions.cpp and each
// forwards to the System32 copy, resolved on first use.
#pragma once

namespace setup {

// Whether System32's opengl32.dll has every function the renderer calls;
// the renderer may only be started when it does.
bool opengl2_functions_present();

}  // namespace setup
