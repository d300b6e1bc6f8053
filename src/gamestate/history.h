// The history of pages passed and the backlog replay.
#pragma once

// At the replaying thread's page end: records the page's text extent and voice, then runs on
// into a following continued page or ends the replay and sends the thread back.
void HSTendReplay();
