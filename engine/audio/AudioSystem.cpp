/*
 * Sound output that plays nothing: it keeps the clock and listener volume, and reports no device.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/scene/Log.h"
#include "engine/scene/Time.h"

namespace eng {

// Empty, but complete so that the unique_ptr can be destroyed.
struct AudioSystem::Impl {};

AudioSystem::AudioSystem(const Time& time, Log&, bool) : time_(time) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::SetListenerVolume(float volume) { listenerVolume_ = volume < 0.0f ? 0.0f : volume; }
bool AudioSystem::hasDevice() const { return false; }
void AudioSystem::EndOfFrame() {}

}  // namespace eng
