#include "core/UserAPIKeys.h"
#include "speech/output/ElevenLabsTTSClient.h"

namespace kolvi {

// Kept apart so that programs which bring their own key source don't need the keychain.
ElevenLabsTTSClient::UserKeySource ElevenLabsTTSClient::keychainKeySource()
{
    return [] { return UserAPIKeys::shared().read(kElevenLabsAccount); };
}

} // namespace kolvi
