// SpaceTableMaker: how a space table is made from the real sky.
//
// What a table is for. An oscillator in Space mode plays its own sine (phase φ) plus the table's main array
// times its scale, and its cosine plus extraA times scaleA. A table therefore holds the difference between the
// real sky and a perfect circle: played at full depth, the oscillator sounds the sine of the real angle instead
// of the sine of a uniformly turning one.
//
// The angle. Let λw and λm be the ecliptic longitudes of the wheel and of the modulator (0 for "0°Ari", and for
// the Sun as a Cosmic modulator, the centre itself). Cosmic keys look from the Sun, Earth keys from the Earth's
// centre from their date on; points of the Moon's orbit (nodes, apogees) are always seen from the Earth, as is
// the Moon when it is a Cosmic wheel, and the Ascendant is the rising point at the key's place. The relative
// angle θ(t) = λw − λm, counted in whole turns (SkyTrack), turns on average in one direction, s = ±1; the table
// plays ψ(t) = s·(θ(t) − θ(t0)) so that it always runs forward.
//
// The period. The period of a key is the time ψ takes to come back to the same angle. With tJ the first time ψ
// reaches 360°·J (J the whole turns the track holds, up to the frames wanted plus one), the mean motion b is
//     b = 360°·J / (tJ − t0)                                   for J < 16 (exact for an orbit that closes),
//     b = the least-squares slope of ψ(t) over t0..tJ           for J ≥ 16 (the Moon's uneven terms cannot tilt it),
// and P = 360° / b. The uniform angle is the line u(t) = c + b·(t − t0), where c is the mean of ψ(t) − b·(t − t0)
// over those J turns, so that the departure d(t) = ψ(t) − u(t) has mean 0: it is the real sky's lead over a
// uniformly turning wheel (for the Moon, the equation of the centre, evection and variation, about ±8°).
//
// The samples. Frames start where u is a whole turn, at ts; sample j (256 a period) is taken at
//     tj = ts + j·P / 256,   where u(tj) = 360°·(n0 + j / 256)   exactly,
// so that sample j of every frame belongs to the oscillator phase φj = 2π·j / 256. With α = φj + d(tj):
//     data   = sin α − sin φj                 extraA = cos α − cos φj
//     extraB = (r / r̄ − 1)·sin α              extraC = (r / r̄ − 1)·cos α
//     extraD = sin β / max|sin β|            extraE = (r / r̄ − 1)·sin β / max|sin β|
// where r is the wheel's distance from the centre (r̄ its mean over the table) and β its latitude. At A/B 100 %
// the oscillator adds extraB to the real angle's sine, and so plays (r / r̄)·sin α: the real orbit seen edge on.
// The Latitude curve (extraD, extraE) plays the wheel's latitude at full level, and with A/B its real height
// above the ecliptic. Every array is stored divided by its largest magnitude, which goes into its scale (a
// sample times its scale is the value above); an array whose curve does not exist (no distance, no latitude) is
// left out.
//
// The two variants. "T" (tuned): consecutive periods as successive frames, as many as the covered span holds
// after the start, at most 4096, so the wave evolves as the sky does. Cosmic "T" tables start at the beginning
// of the covered span, Earth ones on their date. "A" (averaged): one frame, the sample-by-sample mean of up to 64
// consecutive periods within a century (at least three turns), Cosmic ones centred on the year 2000. A body whose
// file covers fewer years than the planets' ends its table where its file ends.
//
// Header figures: periodDays = P, maxDev and avgDev = the largest and mean |d| over the table (degrees),
// vel = b (degrees a day), elli = (rmax − rmin) / (rmax + rmin) over the table, the eccentricity of the wheel's
// orbit around the centre (0 without a distance).
//
// Threads: any thread; the ephemeris serialises its calls. A table costs a few thousand (averaged) to some two
// hundred thousand (the Moon's tuned table) ephemeris calls; the samples themselves are interpolated.
#pragma once

#include <functional>
#include <string>

#include "instrument/space/SpaceTable.h"

namespace spacetables
{

// Reports the fraction done (0..1); called often, from the maker's thread.
using SpaceMakeProgress = std::function<void(float)>;

constexpr int kSpaceAveragedPeriods = 64; // periods an "A" table averages, at most

// Makes the table of `key` (its tune field chooses the variant; curve is kept in the table's key and does not
// change the samples), or null with the reason in `error`. Every key gets a table or a text, never a throw.
SharedSpaceTable MakeSpaceTable(const SpaceTableKey& key, const SpaceMakeProgress& progress, std::string& error);

// The measured motion of a key from a start date over a number of whole periods: what the figures and tests
// need without the samples. `startJd` of 0 takes the key's own start. False with the reason.
struct SpaceMotion
{
  double periodDays = 0.0;
  double meanMotion = 0.0; // degrees a day, signed like the relative motion
  double maxDev = 0.0;     // degrees, largest departure from the uniform line
  double avgDev = 0.0;     // degrees
};
bool MeasureSpaceMotion(const SpaceTableKey& key, double startJd, double days, SpaceMotion& motion, std::string& error);

} // namespace spacetables
