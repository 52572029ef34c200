
// Until the effect shader is assembled from its parts, the main pass is a
// plain copy of the input.
void main()
{
	fragColor = texture( inputTexture, i_uv );
}
