// StoreOwner — what the player hears when another Grillvane saves to the same progress: one game
// owns the data folder's store and saves to it; another one started on the same folder (a second
// launch, another browser tab) plays without saving, and says so once. A game that takes the
// store over later (the other one has gone) reads the progress anew and says it saves again.
#pragma once

// Launch: tells the player when another game owns the store, and listens for later changes.
void WatchStoreOwner();
