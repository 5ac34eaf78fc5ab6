// The fixed picture behind the birds: sky with clouds and mountains, the
// horizon and two bands of ground.
#pragma once

// Repaints every cell of the back buffer with the landscape.
void draw_background();
