// The engine's oversampler type, compiled once here so its template is checked with the library.
#include "IPlugin/Extras/Oversampler/OverSampler.h"

template class iplugin::OverSampler<double>;
