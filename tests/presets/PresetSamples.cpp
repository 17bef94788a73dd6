// Sample sounds for the preset tests.
#include "tests/presets/PresetSamples.h"

#include "instrument/presets/Ardelon4PresetJson.h"

// The seed shifts the parameters outside the zeroed range, the tuning table and userCC[0]; the
// other values are the same for every seed, so those three tell records apart.
void FillDistinct(Ardelon4Preset& rec, int seed)
{
  Ardelon4Preset* r = &rec;
  // Parameters from kParamTuneA to kParamMaxVoices stay 0 whatever the seed; the rest move in
  // steps of 0.25, which a double holds exactly.
  for (int i = 0; i < kNumArdelon4Params; ++i)
    r->params[i] = (i >= kParamTuneA && i <= kParamMaxVoices) ? 0 : i * 0.25 - 7 + seed;
  for (int i = 0; i < 49; ++i) r->sound.ampMode[i] = uint8_t(i % 3);
  for (int i = 0; i < 42; ++i) r->sound.phaseScale[i] = uint8_t(i % 5);
  for (int i = 0; i < 12; ++i) r->sound.tuningTable[i] = i * 1.125 - 0.5 + seed;
  for (int osc = 0; osc < 6; ++osc)
  {
    r->sound.cosineFlip[osc] = osc % 2;
    r->sound.cosineMod[osc] = (osc + 1) % 2;
    r->sound.showTable[osc] = uint8_t(osc % 3);
    r->sound.oscStripMute[osc] = osc > 3;
    r->sound.oscDecayHandles[osc].kneeX = 0.125f * float(osc + 1);
    r->sound.oscTableHandles[osc].section[3][1] = -0.5f - 0.0625f * float(osc);
    // Both morph ends get the same x values, from 0 up to 0.95 at oscillator 5, point 9; the
    // rounding set next on the last one keeps the two apart.
    for (int k = 0; k < 10; ++k) r->sound.morphFirst[osc].x[k] = r->sound.morphLast[osc].x[k] = float(k / 10.0 + osc / 100.0);
    r->sound.morphLast[osc].rounding = 0.75f;
    r->sound.oscKlsHandles[osc].rightC2Y = 0.03125f * float(osc);
    r->sound.oscEnvHandles[osc][2].by1 = 0.5f;
    // Counts run from 3 to 8, and all eight keys are filled even where the count is lower.
    r->sound.spaceStackCount[osc] = uint8_t(osc + 3);
    for (int k = 0; k < 8; ++k)
    {
      // Field by field (through the reader's own conversion): whole-key stores may leave the padding undefined.
      const int32_t v[13] = {k % 2, osc + k, 1,          2,          200 + k,     3, -2000 + 100 * k,
                             12,    31,      -18000 + k, 9000 - osc, 1000000 + k, -7};
      Ardelon4SpaceKeyFromInts(v, r->sound.spaceStack[osc][k]);
    }
  }
  r->sound.monoEnvHandles[1].ax2 = 0.5f;
  for (int e = 0; e < 48; ++e)
  {
    // The largest mask is 47 * 41 = 1927, so it stays within eleven bits; the laws run from 0 to
    // 18.
    r->sound.modRouting[e].mask = uint16_t(e * 41 % 2048);
    r->sound.modRouting[e].law = uint8_t(e % 19);
  }
  for (int i = 0; i < 7; ++i) r->sound.stripModScale[i] = -100 + 30 * i;
  r->sound.userCC[0] = seed;
  r->sound.userCC[1] = 127;
}
