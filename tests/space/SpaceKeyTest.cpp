// Space-table keys: ordering, identity and the key an oscillator's Space parameters ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "instrument/space/OscSpaceParams.h"
#include "instrument/space/SpaceTableKey.h"

using namespace spacetables;

namespace
{
// Checks how space-table keys sort and compare, and how an oscillator's parameters turn into such
// a key. With builds a key by applying a captureless lambda to a default one, so each case states
// only the fields that differ. The ordering and identity tests compare such keys directly, while
// the parameter tests edit a default OscSpaceParams and compare the key from SpaceKeyFromOscParams
// with an expected one. The last test covers the step before that, reading the parameters by
// index.
SpaceTableKey With(void (*edit)(SpaceTableKey&))
{
  SpaceTableKey k;
  edit(k);
  return k;
}
} // namespace

TEST(SpaceTableKey, OrdersByFieldPriorityAndSignedness)
{
  struct Case
  {
    const char* what;
    SpaceTableKey lower, higher;
  };
  // Most cases give the lower key a large value in a less important field, so comparing fields in
  // the wrong order flips the result. For example, mode 0 with wave body 5 must sort below mode 1
  // with none. The sign cases catch an unsigned comparison, where a 16-bit year of -1 would count
  // as 65535 and sort above 1.
  const Case cases[] = {
      {"mode before wave body", With([](SpaceTableKey& k) { k.waveBody = 5; }),
       With([](SpaceTableKey& k) { k.mode = 1; })},
      {"no wave body before any wave body, planet ignored", With([](SpaceTableKey& k) { k.planet = 23; }),
       With([](SpaceTableKey& k) { k.waveBody = 1, k.planet = 0; })},
      {"planet before modulator body", With([](SpaceTableKey& k) { k.modBody = 9; }),
       With([](SpaceTableKey& k) { k.planet = 3; })},
      {"curve before tune", With([](SpaceTableKey& k) { k.tune = 1; }), With([](SpaceTableKey& k) { k.curve = 1; })},
      {"tune before mod", With([](SpaceTableKey& k) { k.mod = 7; }), With([](SpaceTableKey& k) { k.tune = 1; })},
      {"negative year is lower", With([](SpaceTableKey& k) { k.year = -1; }),
       With([](SpaceTableKey& k) { k.year = 1; })},
      {"negative longitude is lower", With([](SpaceTableKey& k) { k.lonE2 = -18000; }),
       With([](SpaceTableKey& k) { k.lonE2 = 0; })},
      {"latitude decides last", With([](SpaceTableKey& k) { k.latE2 = -1; }),
       With([](SpaceTableKey& k) { k.latE2 = 0; })},
      {"modulator planet 255 after 0", With([](SpaceTableKey& k) { k.modPlanet = 0; }), SpaceTableKey()},
  };
  for (const Case& c : cases)
  {
    // Exactly one of the three relations may hold for a pair; an ordered container relies on that
    // to tell keys apart.
    EXPECT_TRUE(c.lower < c.higher) << c.what;
    EXPECT_FALSE(c.higher < c.lower) << c.what;
    EXPECT_FALSE(c.lower == c.higher) << c.what;
  }
  // A key must not sort before itself, as strict weak ordering demands.
  EXPECT_FALSE(SpaceTableKey() < SpaceTableKey());
}

TEST(SpaceTableKey, TuneAndCurveDifferInRegistryButNotInCatalogue)
{
  SpaceTableKey a, b;
  b.tune = 1;
  b.curve = 3;
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(WaveLibraryKeysEqual(a, b));
  // The identity key resets tune and curve to their defaults, which makes b equal to the untouched
  // a.
  EXPECT_TRUE(WaveLibraryIdentityKey(b) == a);
  // Planet does belong to the catalogue identity, so this change must separate the two.
  b.planet = 4;
  EXPECT_FALSE(WaveLibraryKeysEqual(a, b));
}

TEST(OscSpaceParams, KeyFromParameters)
{
  struct Case
  {
    const char* what;
    void (*set)(OscSpaceParams&);
    void (*expect)(SpaceTableKey&); // edits the default key into the expected one
  };
  // Coordinates are stored in hundredths of a degree: 0.125 becomes 12.5 and rounds to 13, and
  // -0.125 gives -13. For planet 16 the latitude is held within 66 degrees, so 70 gives 6600,
  // while planet 4 keeps 7000. A wave body clears the planet before the curve is decided, so
  // planet 16 with curve 4 and a body keeps curve 4. NaN becomes 0 and an infinite longitude
  // becomes INT32_MAX.
  const Case cases[] = {
      {"cosmic ignores date and place",
       [](OscSpaceParams& p) { p.year = 1999, p.month = 5, p.day = 7, p.lon = 12.5, p.lat = -33.9; },
       [](SpaceTableKey&) {}},
      {"earth takes date and place",
       [](OscSpaceParams& p) { p.mode = 1, p.year = 1999, p.month = 5, p.day = 7, p.lon = 12.5, p.lat = -33.9; },
       [](SpaceTableKey& k) { k.mode = 1, k.year = 1999, k.month = 5, k.day = 7, k.lonE2 = 1250, k.latE2 = -3390; }},
      {"halves round away from zero", [](OscSpaceParams& p) { p.mode = 1, p.lon = 0.125, p.lat = -0.125; },
       [](SpaceTableKey& k) { k.mode = 1, k.year = 2000, k.month = 1, k.day = 1, k.lonE2 = 13, k.latE2 = -13; }},
      {"ascendant latitude limited north", [](OscSpaceParams& p) { p.mode = 1, p.planet = 16, p.lat = 70.0; },
       [](SpaceTableKey& k) { k.mode = 1, k.planet = 16, k.year = 2000, k.month = 1, k.day = 1, k.latE2 = 6600; }},
      {"ascendant latitude limited south", [](OscSpaceParams& p) { p.mode = 1, p.planet = 16, p.lat = -70.0; },
       [](SpaceTableKey& k) { k.mode = 1, k.planet = 16, k.year = 2000, k.month = 1, k.day = 1, k.latE2 = -6600; }},
      {"other planets keep high latitude", [](OscSpaceParams& p) { p.mode = 1, p.planet = 4, p.lat = 70.0; },
       [](SpaceTableKey& k) { k.mode = 1, k.planet = 4, k.year = 2000, k.month = 1, k.day = 1, k.latE2 = 7000; }},
      {"ascendant forces curve 0", [](OscSpaceParams& p) { p.planet = 16, p.curve = 4; },
       [](SpaceTableKey& k) { k.planet = 16; }},
      {"wave body clears planet, keeps curve",
       [](OscSpaceParams& p) { p.planet = 16, p.curve = 4, p.waveBody = 10433; },
       [](SpaceTableKey& k) { k.planet = 0, k.curve = 4, k.waveBody = 10433; }},
      {"modulator planet clears kind", [](OscSpaceParams& p) { p.mod = 4, p.modPlanet = 5; },
       [](SpaceTableKey& k) { k.modPlanet = 5; }},
      {"modulator body clears kind", [](OscSpaceParams& p) { p.mod = 4, p.modBody = 17; },
       [](SpaceTableKey& k) { k.modBody = 17; }},
      {"kind kept without planet or body", [](OscSpaceParams& p) { p.mod = 4.9, p.tune = 0.5; },
       [](SpaceTableKey& k) { k.mod = 4, k.tune = 1; }},
      {"corrupt values stay bounded",
       [](OscSpaceParams& p)
       {
         p.planet = std::numeric_limits<double>::quiet_NaN(), p.mode = 1;
         p.lon = std::numeric_limits<double>::infinity(), p.lat = std::numeric_limits<double>::quiet_NaN();
       },
       [](SpaceTableKey& k) { k.mode = 1, k.planet = 0, k.year = 2000, k.month = 1, k.day = 1, k.lonE2 = INT32_MAX; }},
  };
  for (const Case& c : cases)
  {
    OscSpaceParams params;
    c.set(params);
    // Starts from the key's own defaults, not those of the parameters. Rows with mode 1 therefore
    // spell out 1 January 2000, which the parameters supply, and Cosmic rows leave the date alone.
    SpaceTableKey expected;
    c.expect(expected);
    const SpaceTableKey got = SpaceKeyFromOscParams(params);
    // The casts make the byte-sized fields print as numbers instead of characters.
    EXPECT_TRUE(got == expected) << c.what << ": planet " << int(got.planet) << " curve " << int(got.curve) << " mod "
                                 << int(got.mod) << " lonE2 " << got.lonE2 << " latE2 " << got.latE2;
  }
}

TEST(OscSpaceParams, ReadsEachOscillatorsOwnParameters)
{
  OscSpaceParams params;
  // A marker: the wave body is not among the values read by index, so 12 must survive the call.
  params.waveBody = 12;
  // The getter returns the index it is asked for, so each field ends up holding the number of the
  // parameter it was read from.
  ReadOscSpaceParams(
      2, [](int index) { return static_cast<double>(index); }, params);
  // Oscillator 2's Space parameters start at 60 + 2 x 44 = 148; XFade (151) is skipped.
  EXPECT_EQ(params.mode, 148);
  EXPECT_EQ(params.planet, 149);
  EXPECT_EQ(params.tune, 150);
  EXPECT_EQ(params.mod, 152);
  EXPECT_EQ(params.lat, 157);
  EXPECT_EQ(params.curve, 158);
  EXPECT_EQ(params.waveBody, 12);
}
