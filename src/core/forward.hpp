#pragma once
// Types that the shared contracts and event payloads name before their folders define them.

namespace holdout {

class VKLPlayer;      // the player hub (player/)
class VKLZombieAI;    // a zombie (ai/)
class AIWaveData;     // a round's wave definition (ai/)

}  // namespace holdout
