// Thumbnails and the snapshot ring.
#pragma once

int SAVrefreshThumbnail();
void SAVpushSnapshot();
