// The renderer's side of the 2D layer (private): drawing and clearing the queued quads.
#pragma once

namespace Engine::RenderInternal {

// Runs the draw callbacks, then draws every queued quad over the current framebuffer of
// widthPx × heightPx real pixels (the logical screen mapped onto it). Needs a GL context.
int Draw2D(int widthPx, int heightPx);  // the draw calls it made
// Drops the queued quads (every frame, drawn or not).
void Clear2D();
// Uploads every interface texture made so far (as the GL context comes up, so that the text
// atlases and images a scene prepared while it loaded do not go up at their first draw).
void Upload2DTextures();
// Frees the GL side of the 2D layer (context going away).
void Release2D();

}  // namespace Engine::RenderInternal
