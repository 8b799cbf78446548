// Every form that the run without --fix writes otherwise, tidy.
void() SpawnMapWaypoints_dm2 =
{
	SpawnWaypointNum('1.0 2.0 3.0', 1, 0, CAMP | DUCK);
	SpawnWaypointNum('4.0 5.0 6.0', 1, 1, (CAMP|DUCK));
	SpawnWaypointNum('7.0 8.0 9.0', 1, 2, "say \"/*\"");
	SpawnWaypointNum('1.0 1.0 1.0', 1, 3, 0); // sniper nest
	SpawnWaypointNum('2.0 2.0 2.0', 1, 4, 0); /* ledge */
	// SpawnWaypointNum('3 3 3', 1, 9, 0);
	/* an old point:
	SpawnWaypointNum('4 4 4', 1, 10, 0);
	*/
	SpawnWaypointNum('-1234.5 -2345.5 -345.5', 1, 5, CAMP | DUCK | JUMP | SNIPE); // a long line, far past 79 characters
	SpawnWaypointNum('5.0 5.0 5.0', 1, 6, 0);
	SpawnWaypointNum('6.0 6.0 6.0', 1, 7, 0);
	return TRUE;
};
