// Waypoints for the test map.
void() SpawnMapWaypoints_test =
{
	// team 2 first, as pasted from the other map
		SpawnWaypointNum('480	-64	24', 2, 8, 0)
		SpawnWaypointNum("32 32 32", 2, 6, 0);

	// the sniper nest
		SpawnWaypointNum('512 -64 24' , 1, 3, CAMP | DUCK); // up the stairs
//		SpawnWaypointNum('9 9 9', 1, 0, 0);
	/* the old route:
		SpawnWaypointNum('7 7 7', 1, 1, 0);
	*/
		SpawnWaypointNum('1 2', 1, 5, 0);
		SpawnWaypointNum('5 5 5', 1, 7, (CAMP|DUCK));	SpawnWaypointNum('6 6 6', 1, 1, 0);
	// after the last
		return TRUE;
	};
