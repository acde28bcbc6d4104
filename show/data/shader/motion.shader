; The motion segment's own shaders, loaded by its Scene effect.

; The arm's segments: brushed copper.
Shader {
	Name	"motion.arm"
	Material {
		Enable	yes
		Ambient	0.15 0.08 0.04 1
		Diffuse	0.85 0.45 0.2 1
		Specular	1 0.9 0.7 1
		Shininess	30
	}
}

; The boids: pale blue, a little shiny.
Shader {
	Name	"motion.boid"
	Material {
		Enable	yes
		Ambient	0.15 0.2 0.3 1
		Diffuse	0.55 0.75 1 1
		Specular	0.6 0.6 0.6 1
		Shininess	20
	}
}

; The other flock: gold.
Shader {
	Name	"motion.boid.gold"
	Material {
		Enable	yes
		Ambient	0.3 0.22 0.05 1
		Diffuse	1 0.75 0.2 1
		Specular	1 1 0.8 1
		Shininess	40
	}
}

; The goal the arm reaches for: glowing on its own.
Shader {
	Name	"motion.goal"
	Material {
		Enable	yes
		Ambient	0 0 0 1
		Diffuse	0.2 0.3 0.1 1
		Emission	0.6 1 0.3 1
		Specular	0 0 0 1
		Shininess	1
	}
}
