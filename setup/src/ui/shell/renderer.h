// The toolkit's renderer backend for the current OpenGL context: OpenGL 3
// with shaders where the context offers 3.0 or later and runs their shading
// language, else the fixed-function OpenGL 2 one, which runs on OpenGL 1.1
// (Windows' generic software renderer, for one). Needs the toolkit's context.
#pragma once

#include <optional>
#include <utility>

struct ImDrawData;

namespace setup {

// One backend's entry points.
struct Renderer {
  const char* name;
  bool fixed_function;  // OpenGL 1.1 calls only, no shaders
  void (*new_frame)();
  void (*render)(ImDrawData*);
  bool (*create_device_objects)();  // the fonts' texture among them
  bool (*create_fonts_texture)();
  void (*destroy_fonts_texture)();
  void (*shutdown)();
};

// The backend started for the current context, shut down with its owner.
// Move-only.
class RunningRenderer {
 public:
  RunningRenderer(RunningRenderer&& other) noexcept : renderer_(std::exchange(other.renderer_, nullptr)) {}
  RunningRenderer& operator=(RunningRenderer&& other) noexcept {
    if (this != &other) {
      if (renderer_) renderer_->shutdown();
      renderer_ = std::exchange(other.renderer_, nullptr);
    }
    return *this;
  }
  RunningRenderer(const RunningRenderer&) = delete;
  RunningRenderer& operator=(const RunningRenderer&) = delete;
  ~RunningRenderer() {
    if (renderer_) renderer_->shutdown();
  }

  const Renderer& operator*() const { return *renderer_; }
  const Renderer* operator->() const { return renderer_; }

 private:
  friend std::optional<RunningRenderer> start_renderer();
  explicit RunningRenderer(const Renderer& renderer) : renderer_(&renderer) {}
  const Renderer* renderer_;
};

// Starts the first backend that can draw with the current context; none,
// with neither backend's state left behind, when neither can.
std::optional<RunningRenderer> start_renderer();

}  // namespace setup
