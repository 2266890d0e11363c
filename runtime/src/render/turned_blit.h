#pragma once
// A picture turned by any angle, drawn straight into a software frame:
// every frame pixel the picture covers takes the picture's colour sampled
// between its four nearest texels and blended over what is there. Far
// cheaper than SDL's software turn, which first makes a turned copy of the
// whole picture and then blends all of that copy.

#include <SDL.h>

#include "render/painter.h"

namespace rt::render {

/// Smooth mixes the four texels around each point (a still picture);
/// nearest takes the one it falls on (a quarter of the work, and a picture in
/// motion hides its stairs).
enum class TurnedSampling { Smooth, Nearest };

/// Draws the part `part` of `picture` (ARGB8888, straight alpha) over the
/// quad q (frame pixels, y down; its sides at right angles), inside `clip`,
/// into `frame` (ARGB8888): blended over it, or (blend false) written into a
/// clear frame as the picture's own colours. The picture should already be
/// at the size it is drawn at; it is sampled, not filtered down.
void blitTurned(const SDL_Surface* picture, const SDL_Rect& part, const Quad& q, SDL_Surface* frame, const SDL_Rect& clip,
                TurnedSampling sampling = TurnedSampling::Smooth, bool blend = true);

}  // namespace rt::render
